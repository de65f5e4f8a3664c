/*
 * Builds the three-band tree: three views in one grid layout, each showing every column of one
 * DataTreeModel but hiding those declared for other bands, all bound to one QItemSelectionModel
 * and, through BandLinks, to one vertical and one horizontal scroll bar. setDataSource replaces
 * the model and selection, hides and sizes sections per band, and connects the selection and the
 * dataset's current row so that each follows the other, with m_syncing keeping the two directions
 * from feeding back. Focusing a cell on another dataset row moves the dataset through ActionGuard,
 * and every focused cell gets its editor opened on the next event-loop turn. Enter and Tab from
 * the delegate go through moveEditor.
 */
#include "BandedTree.h"

#include "ActionGuard.h"
#include "BandLinks.h"
#include "EditorDelegate.h"
#include "GridModel.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// A view of one band: Insert and Delete do nothing; rows come and go through the window.
class TreeBandView : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    // Both keys are accepted, so neither the base view nor a parent widget acts on them.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) {
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

BandedTree::BandedTree(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // m_views holds three pointers, so this makes one view per band, placed in grid columns 0 to 2
    // in band order.
    for (size_t band = 0; band < m_views.size(); ++band) {
        auto *view = new TreeBandView(this);
        view->setFrameShape(QFrame::NoFrame);
        view->setUniformRowHeights(true);
        // Each view's own scroll bars are off; the shared bars added below drive all three.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::AllEditTriggers);
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->setTabKeyNavigation(false);
        view->setExpandsOnDoubleClick(false);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionsMovable(false);
        QFont font = view->header()->font();
        font.setBold(true);
        view->header()->setFont(font);
        if (band != size_t(GridColumn::Band::Left)) {
            // Only the left band draws the tree; the others show the same rows flat.
            view->setRootIsDecorated(false);
            view->setIndentation(0);
            view->setItemsExpandable(false);
        }
        auto *delegate = new EditorDelegate(view);
        // The factory reads m_model when an editor opens, so editors follow the column
        // declarations of the model set last; it relies on setDataSource having run.
        delegate->setFactory([this](QWidget *parent, const QModelIndex &index) {
            return GridModel::createEditor(m_model->columns().at(size_t(index.column())), parent);
        });
        // Enter and Tab inside an editor reach moveEditor, which picks the next cell across all
        // bands.
        connect(delegate, &EditorDelegate::moveRequested, this, &BandedTree::moveEditor);
        view->setItemDelegate(delegate);
        layout->addWidget(view, 0, int(band));
        m_views[band] = view;
        // A section resized in any band refits the fixed bands and the shared header height.
        connect(view->header(), &QHeaderView::sectionResized, this, &BandedTree::updateBandWidths);
    }
    // Grid column 1 takes all spare width; the left and right bands get fixed widths in
    // updateBandWidths.
    layout->setColumnStretch(1, 1);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    layout->addWidget(m_vertical, 0, 3);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    // The horizontal bar sits in layout row 1 under grid column 1 only, not under the fixed bands.
    layout->addWidget(m_horizontal, 1, 1);
    BandLinks::linkScrollBars({m_views[0], m_views[1], m_views[2]}, m_vertical, m_horizontal);
    // A node opened or closed in the left band opens or closes in the others.
    QTreeView *left = m_views[size_t(GridColumn::Band::Left)];
    connect(left, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        for (QTreeView *view : m_views)
            view->expand(index);
    });
    connect(left, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        for (QTreeView *view : m_views)
            view->collapse(index);
    });
}

BandedTree::~BandedTree()
{
    // The dataset is cut off first, so its currentRowChanged cannot reach followDataset while the
    // views are being torn down.
    if (m_source)
        disconnect(&m_source->dataset(), nullptr, this, nullptr);
    // The views are deleted here, before QWidget's destructor would delete them as children, and
    // each slot is left null.
    for (QTreeView *&view : m_views) {
        delete view;
        view = nullptr;
    }
}

void BandedTree::setDataSource(DataSource &source, const DataTree::Fields &fields,
                               std::vector<GridColumn> columns)
{
    // Only the old dataset's connections to this tree are dropped; the old model's and old
    // selection's go with their deletion below.
    if (m_source)
        disconnect(&m_source->dataset(), nullptr, this, nullptr);
    // The old model stays alive until every view has been given the new one.
    DataTreeModel *old = m_model;
    m_source = &source;
    m_model = new DataTreeModel(source, fields, std::move(columns), this);
    for (QTreeView *view : m_views)
        view->setModel(m_model);
    QItemSelectionModel *oldSelection = m_selection;
    // One selection model for all three views, so the focused cell and the selection are shared
    // across bands.
    m_selection = new QItemSelectionModel(m_model, this);
    int treeColumn = -1;
    for (size_t band = 0; band < m_views.size(); ++band) {
        QTreeView *view = m_views[band];
        QItemSelectionModel *own = view->selectionModel();
        view->setSelectionModel(m_selection);
        // setModel gave each view a selection model of its own, which is deleted once replaced;
        // the old shared one is skipped here so it is deleted only once, below.
        if (own != oldSelection)
            delete own;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const GridColumn &declared = m_model->columns()[size_t(column)];
            // A column is shown only in the band it is declared for and only when visible; every
            // section is still sized to its declared width, hidden or not.
            const bool shown = declared.visible && size_t(declared.band) == band;
            view->header()->setSectionHidden(column, !shown);
            view->header()->resizeSection(column, declared.width);
            // The first shown column of the left band becomes the tree column; when the left band
            // shows none, column 0 is used.
            if (shown && band == size_t(GridColumn::Band::Left) && treeColumn < 0)
                treeColumn = column;
        }
    }
    m_views[size_t(GridColumn::Band::Left)]->setTreePosition(std::max(treeColumn, 0));
    delete oldSelection;
    delete old;
    // Connected after the views' own slots, so that an open editor is committed into its row
    // before the dataset moves (and posts it).
    connect(m_selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Rows are compared as dataset rows, so moving between columns of one node neither
                // posts nor emits; -1 stands for no node.
                const int row = m_model->datasetRow(current);
                const bool moved = row != m_model->datasetRow(previous);
                // m_syncing is set while followDataset moves the selection, so a move the dataset
                // caused is not sent back to it.
                if (moved && row >= 0 && !m_syncing) {
                    // Leaving an edited row posts it: a failure is shown, and the tree goes
                    // back to the node the dataset stayed on.
                    m_syncing = true;
                    const bool posted =
                        ActionGuard::run(this, [&] { m_source->dataset().setCurrentRow(row); });
                    m_syncing = false;
                    if (!posted) {
                        followDataset(m_source->dataset().currentRow());
                        return;
                    }
                }
                if (moved)
                    emit focusedRowChanged(row);
                // Every focused cell, on a new row or not, gets its editor opened once the current
                // event is done.
                if (current.isValid())
                    openEditorLater();
            });
    // A rebuild of the model loses the expansion and the current index, so both are put back.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        expandAll();
        followDataset(m_source->dataset().currentRow());
    });
    connect(&source.dataset(), &Dataset::currentRowChanged, this, &BandedTree::followDataset);
    // Starts with every node expanded, the fixed bands fitted to their sections, and the focus on
    // the dataset's current row.
    expandAll();
    updateBandWidths();
    followDataset(source.dataset().currentRow());
}

// Matches a column by field name or by caption; the first column matching either wins, and -1
// means no match or no model.
int BandedTree::columnOf(const QString &field) const
{
    if (!m_model)
        return -1;
    const std::vector<GridColumn> &columns = m_model->columns();
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column].field == field || columns[column].caption == field)
            return int(column);
    return -1;
}

QModelIndex BandedTree::indexOfRow(int datasetRow, int column) const
{
    return m_model ? m_model->indexOfRow(datasetRow, column) : QModelIndex();
}

int BandedTree::datasetRow(const QModelIndex &index) const
{
    return m_model ? m_model->datasetRow(index) : -1;
}

QModelIndex BandedTree::currentIndex() const
{
    return m_selection ? m_selection->currentIndex() : QModelIndex();
}

QTreeView *BandedTree::viewOf(int column) const
{
    // Unknown columns and a missing model fall back to the middle band's view.
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return m_views[size_t(GridColumn::Band::Middle)];
    return m_views[size_t(m_model->columns()[size_t(column)].band)];
}

void BandedTree::expandAll()
{
    for (QTreeView *view : m_views)
        view->expandAll();
}

void BandedTree::collapseAll()
{
    for (QTreeView *view : m_views)
        view->collapseAll();
}

// Lists editable columns in the order the focus travels: the bands in array order, each header in
// visual order, skipping hidden sections and cells the model does not let the focused node edit.
std::vector<int> BandedTree::editableOrder() const
{
    std::vector<int> order;
    if (!m_model)
        return order;
    const QModelIndex current = currentIndex();
    for (QTreeView *view : m_views) {
        const QHeaderView *header = view->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column) &&
                (m_model->flags(current.siblingAtColumn(column)) & Qt::ItemIsEditable))
                order.push_back(column);
        }
    }
    return order;
}

// Puts the focus on the node of `datasetRow`, keeping the focused column when there is one; a row
// without a node clears the current index. Ignored while a selection change is being handed to the
// dataset.
void BandedTree::followDataset(int datasetRow)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    const QModelIndex current = currentIndex();
    int column = current.isValid() ? current.column() : -1;
    // Without a focused cell the column comes from editableOrder, or is 0 when that list is empty.
    if (column < 0) {
        const std::vector<int> order = editableOrder();
        column = order.empty() ? 0 : order.front();
    }
    const QModelIndex node = m_model->indexOfRow(datasetRow, column);
    if (node.isValid()) {
        m_selection->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
        viewOf(column)->scrollTo(node);
    } else {
        m_selection->clearCurrentIndex();
    }
    m_syncing = false;
}

// Several requests before the timer fires open one editor; the zero-delay timer runs once control
// is back in the event loop, after the selection change that asked for it.
void BandedTree::openEditorLater()
{
    if (m_editorPending)
        return;
    m_editorPending = true;
    QTimer::singleShot(0, this, [this] {
        m_editorPending = false;
        editCurrentCell();
    });
}

void BandedTree::editCell(int datasetRow, int column)
{
    const QModelIndex index = indexOfRow(datasetRow, column);
    if (!index.isValid())
        return;
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    editCurrentCell();
}

// With nothing focused there is no editor to close, so the result is true.
bool BandedTree::closeOpenEditor(bool commit)
{
    const QModelIndex current = currentIndex();
    return !current.isValid() ||
           EditorDelegate::closeEditorOf(viewOf(current.column()), current, commit);
}

void BandedTree::editCurrentCell(int column)
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // A given column moves the focus within the same node first; the current index is read again
    // because the currentChanged handler runs during the move and can put the focus elsewhere.
    if (column >= 0 && column != current.column()) {
        m_selection->setCurrentIndex(current.siblingAtColumn(column),
                                     QItemSelectionModel::ClearAndSelect);
        current = currentIndex();
    }
    // A read-only cell keeps the focus but gets no editor.
    if (!(m_model->flags(current) & Qt::ItemIsEditable))
        return;
    QTreeView *view = viewOf(current.column());
    view->scrollTo(current);
    // Asked twice for one cell (a window's add and the move it makes), the open editor keeps
    // the focus.
    if (QWidget *editor = view->indexWidget(current)) {
        editor->setFocus();
        return;
    }
    view->setFocus();
    view->edit(current);
}

void BandedTree::moveEditor(bool backward)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // BandLinks::nextCell gives the next column in the editable order and how many nodes to step;
    // a negative column leaves the focus where it is.
    const BandLinks::Step step = BandLinks::nextCell(editableOrder(), current.column(), backward);
    if (step.column < 0)
        return;
    // Rows follow the display order of the nodes; the last node stays put rather than wrapping.
    const QModelIndexList nodes = m_model->nodesInOrder();
    // The node is looked up by its column-0 index, the form nodesInOrder returns.
    const qsizetype position = nodes.indexOf(current.siblingAtColumn(0));
    // Example: on the last of five nodes, Tab from its last editable cell gives position 4 plus
    // one row, clamped to 4, so the column is kept and the focus stays on the current cell instead
    // of going to the first column of the same node.
    const qsizetype target = std::clamp<qsizetype>(position + step.rows, 0, nodes.size() - 1);
    const int column = step.rows != 0 && target == position ? current.column() : step.column;
    const QModelIndex next = nodes.at(target).siblingAtColumn(column);
    m_selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    viewOf(column)->scrollTo(next);
    openEditorLater();
}

void BandedTree::updateBandWidths()
{
    if (!m_model)
        return;
    // Only the left and right bands get a fixed width: the sum of their shown sections plus the
    // frame on both sides, which is zero for the frameless views made in the constructor.
    for (GridColumn::Band band : {GridColumn::Band::Left, GridColumn::Band::Right}) {
        QTreeView *view = m_views[size_t(band)];
        int width = 0;
        for (int column = 0; column < m_model->columnCount(); ++column)
            if (!view->header()->isSectionHidden(column))
                width += view->header()->sectionSize(column);
        view->setFixedWidth(width + 2 * view->frameWidth());
    }
    // A caption on two lines in one band makes every band's header as high, so that the
    // nodes stand on one line across the three.
    int height = 0;
    for (QTreeView *view : m_views) {
        view->header()->setMinimumHeight(0);
        height = std::max(height, view->header()->sizeHint().height());
    }
    for (QTreeView *view : m_views)
        view->header()->setMinimumHeight(height);
}
