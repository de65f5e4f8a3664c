/*
 * Turns a flat dataset into a tree and shows it: DataTreeModel gives each dataset row a node,
 * finds its parent by key, and exposes the nodes as a QAbstractItemModel whose internal id is the
 * node's index in m_nodes. The model rebuilds itself with a full reset when the source resets,
 * gains or loses rows, or a row's key or parent changes, and otherwise repaints only the changed
 * row. It shows either one text column with a preview line, painted by PreviewDelegate, or
 * declared GridColumns, formatted and edited through GridModel. DataTree is the read-only
 * single-column view: its focused node and the dataset's current row follow each other, and typing
 * jumps to nodes by folded text.
 */
#include "DataTree.h"

#include "ActionGuard.h"
#include "GridModel.h"
#include "TextMetrics.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/TurkishText.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>

namespace {

// Paints a node's text with its preview line, smaller and grey, under it.
class PreviewDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height needed is one line of the item font plus a margin above and below, plus a
        // preview line when the node has a preview; the style's own height wins when larger.
        int lines = TextMetrics::lineHeight(option.font) + 2 * margin;
        if (!index.data(DataTreeModel::PreviewRole).isNull())
            lines += TextMetrics::lineHeight(previewFont(option.font));
        size.setHeight(std::max(size.height(), lines));
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem text = option;
        initStyleOption(&text, index);
        const QString preview = index.data(DataTreeModel::PreviewRole).toString();
        const QString caption = text.text;
        // The style draws background, focus and selection with the text emptied; caption and
        // preview are then drawn by hand inside its text rectangle.
        text.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
        // The text rectangle is narrowed by 2 pixels on each side and by the margin at top and
        // bottom.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &text, widget)
                               .adjusted(2, margin, -2, -margin);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Each line as high as its font's accented capitals need; alone, the text is centred.
        const int line = preview.isEmpty() ? area.height() : TextMetrics::lineHeight(option.font);
        painter->drawText(QRect(area.x(), area.y(), area.width(), line),
                          Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (!preview.isEmpty()) {
            const QFont small = previewFont(option.font);
            painter->setFont(small);
            // The preview is dark blue, or the highlighted-text colour on a selected row, and
            // indented 6 pixels under the caption.
            painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                     : QColor(0, 0, 160));
            painter->drawText(QRect(area.x() + 6, area.y() + line, area.width() - 6,
                                    TextMetrics::lineHeight(small)),
                              Qt::AlignLeft | Qt::AlignVCenter, preview);
        }
        painter->restore();
    }

private:
    static constexpr int margin = 1; // above the first line and below the second

    static QFont previewFont(const QFont &base)
    {
        QFont font = base;
        // One point smaller, never below 6; a font sized in pixels reports a point size of -1 and
        // so gets 6.
        font.setPointSize(std::max(6, base.pointSize() - 1));
        return font;
    }
};

} // namespace

// --- DataTreeModel -------------------------------------------------------------------------

DataTreeModel::DataTreeModel(DataSource &source, const DataTree::Fields &fields,
                             const QString &header, QObject *parent)
    : QAbstractItemModel(parent)
    , m_source(&source)
    , m_fields(fields)
    , m_header(header)
{
    follow(source);
}

DataTreeModel::DataTreeModel(DataSource &source, const DataTree::Fields &fields,
                             std::vector<GridColumn> columns, QObject *parent)
    : QAbstractItemModel(parent)
    , m_source(&source)
    , m_fields(fields)
    , m_columns(std::move(columns))
{
    // One format per column, built from its pattern, so m_formats lines up with m_columns by
    // index.
    for (const GridColumn &column : m_columns)
        m_formats.emplace_back(column.pattern);
    follow(source);
}

void DataTreeModel::follow(DataSource &source)
{
    // A source reset or any change in the number of rows rebuilds every node, since positions and
    // parents may all shift.
    auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    connect(&source, &QAbstractItemModel::modelReset, this, reset);
    connect(&source, &QAbstractItemModel::rowsInserted, this, reset);
    connect(&source, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(
        &source, &QAbstractItemModel::dataChanged, this, [this, reset](const QModelIndex &topLeft) {
            // A changed key or parent moves the node; anything else repaints it. A row
            // begun gets its key from the generator only after it is in the list.
            const Dataset &dataset = m_source->dataset();
            const int row = topLeft.row();
            // A row the model has no node for yet forces a rebuild.
            const int node = row < int(m_nodeOfRow.size()) ? m_nodeOfRow[size_t(row)] : -1;
            const int parentNode = node >= 0 ? m_nodes[size_t(node)].parent : -1;
            const QVariant parentKey = dataset.value(row, dataset.fieldIndex(m_fields.parent));
            // The expected parent key is the key of the node's current parent, or a null value for
            // a root; both sides are compared as text, so a root matches an empty or null parent
            // field.
            const QVariant expected = parentNode >= 0
                                          ? dataset.value(m_nodes[size_t(parentNode)].datasetRow,
                                                          dataset.fieldIndex(m_fields.key))
                                          : QVariant();
            const qint64 key = dataset.value(row, dataset.fieldIndex(m_fields.key)).toLongLong();
            if (node < 0 || key != m_nodes[size_t(node)].key ||
                parentKey.toString() != expected.toString()) {
                reset();
                return;
            }
            // Only the changed row is announced, across all its columns.
            emit dataChanged(indexOfRow(row), indexOfRow(row, columnCount() - 1));
        });
    rebuild();
}

void DataTreeModel::rebuild()
{
    m_nodes.clear();
    m_roots.clear();
    m_nodeOfRow.clear();
    const Dataset &dataset = m_source->dataset();
    // A closed dataset or a missing key field leaves the tree empty; a missing parent field puts
    // every row at the top.
    const int keyField = dataset.isOpen() ? dataset.fieldIndex(m_fields.key) : -1;
    const int parentField = dataset.isOpen() ? dataset.fieldIndex(m_fields.parent) : -1;
    if (keyField < 0)
        return;
    const int rows = dataset.recordCount();
    // Nodes ordered by key, so that children come out in key order.
    std::vector<std::pair<qint64, int>> byKey;
    byKey.reserve(size_t(rows));
    std::map<qint64, int> nodeOfKey;
    for (int row = 0; row < rows; ++row)
        byKey.emplace_back(dataset.value(row, keyField).toLongLong(), row);
    // The stable sort keeps rows with equal keys in dataset order, so among duplicates the lowest
    // row comes first.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_nodeOfRow.assign(size_t(rows), -1);
    for (const auto &[key, row] : byKey) {
        // emplace does not overwrite, so as a parent a duplicated key always resolves to the first
        // node that has it.
        nodeOfKey.emplace(key, int(m_nodes.size()));
        m_nodeOfRow[size_t(row)] = int(m_nodes.size());
        m_nodes.push_back({row, key, -1, 0, {}});
    }
    for (size_t node = 0; node < m_nodes.size(); ++node) {
        const QVariant parentKey =
            parentField >= 0 ? dataset.value(m_nodes[node].datasetRow, parentField) : QVariant();
        int parent = -1;
        if (!parentKey.isNull()) {
            const auto found = nodeOfKey.find(parentKey.toLongLong());
            // A node naming itself as parent stays a root.
            if (found != nodeOfKey.end() && found->second != int(node))
                parent = found->second;
        }
        // A parent chain that comes back to the node would hide it: such a node stays on top.
        for (int ancestor = parent, steps = 0; ancestor >= 0;
             ancestor = m_nodes[size_t(ancestor)].parent) {
            // Example: A's parent is B and B's is A. A is resolved first and gets B, since B's
            // parent is still unset; for B the walk meets A, then A's parent B, which is the node
            // itself, so B stays a root. The step count ends any walk longer than the number of
            // nodes.
            if (ancestor == int(node) || ++steps > int(m_nodes.size())) {
                parent = -1;
                break;
            }
        }
        m_nodes[node].parent = parent;
    }
    // Children are appended in node order, which is key order, and position records each node's
    // row among its siblings for createIndex.
    for (size_t node = 0; node < m_nodes.size(); ++node) {
        std::vector<int> &siblings =
            m_nodes[node].parent >= 0 ? m_nodes[size_t(m_nodes[node].parent)].children : m_roots;
        m_nodes[node].position = int(siblings.size());
        siblings.push_back(int(node));
    }
}

QModelIndex DataTreeModel::indexOfRow(int datasetRow, int column) const
{
    if (datasetRow < 0 || size_t(datasetRow) >= m_nodeOfRow.size() || column < 0 ||
        column >= columnCount())
        return {};
    const int node = m_nodeOfRow[size_t(datasetRow)];
    // A dataset row without a node gives an invalid index; the index's row is the node's position
    // among its siblings and its id is the node.
    return node < 0 ? QModelIndex()
                    : createIndex(m_nodes[size_t(node)].position, column, quintptr(node));
}

int DataTreeModel::datasetRow(const QModelIndex &index) const
{
    // internalId is an index into m_nodes, so the index must come from this model's current build.
    return index.isValid() ? m_nodes[size_t(index.internalId())].datasetRow : -1;
}

// Depth first, each node before its children, matching the display order of a fully expanded tree;
// every index is in column 0.
void DataTreeModel::collect(int node, QModelIndexList &out) const
{
    out << createIndex(m_nodes[size_t(node)].position, 0, quintptr(node));
    for (int child : m_nodes[size_t(node)].children)
        collect(child, out);
}

QModelIndexList DataTreeModel::nodesInOrder() const
{
    QModelIndexList nodes;
    for (int root : m_roots)
        collect(root, nodes);
    return nodes;
}

QModelIndex DataTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column-0 parents have children, which is how QTreeView asks for them.
    if (column < 0 || column >= columnCount() || row < 0 || parent.column() > 0)
        return {};
    const std::vector<int> &siblings =
        parent.isValid() ? m_nodes[size_t(parent.internalId())].children : m_roots;
    return size_t(row) < siblings.size() ? createIndex(row, column, quintptr(siblings[size_t(row)]))
                                         : QModelIndex();
}

QModelIndex DataTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int parent = m_nodes[size_t(child.internalId())].parent;
    return parent < 0 ? QModelIndex()
                      : createIndex(m_nodes[size_t(parent)].position, 0, quintptr(parent));
}

int DataTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_nodes[size_t(parent.internalId())].children.size()
                                : m_roots.size());
}

int DataTreeModel::columnCount(const QModelIndex &) const
{
    // Without declared columns the model has its single text column.
    return m_columns.empty() ? 1 : int(m_columns.size());
}

int DataTreeModel::fieldOf(int column) const
{
    const Dataset &dataset = m_source->dataset();
    return column >= 0 && size_t(column) < m_columns.size() &&
                   !m_columns[size_t(column)].field.isEmpty()
               ? dataset.fieldIndex(m_columns[size_t(column)].field)
               : -1;
}

QVariant DataTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Dataset &dataset = m_source->dataset();
    const int row = m_nodes[size_t(index.internalId())].datasetRow;
    // Declared columns take every role from GridModel::cellData; the text, preview and tooltip
    // roles below serve only the single-column form.
    if (!m_columns.empty()) {
        const int field = fieldOf(index.column());
        return GridModel::cellData(m_columns[size_t(index.column())],
                                   m_formats[size_t(index.column())],
                                   field < 0 ? QVariant() : dataset.value(row, field), role);
    }
    if (role == Qt::DisplayRole) {
        const int field = dataset.fieldIndex(m_fields.text);
        return field < 0 ? QVariant() : QVariant(dataset.value(row, field).toString());
    }
    if (role == PreviewRole && !m_fields.preview.isEmpty()) {
        const int field = dataset.fieldIndex(m_fields.preview);
        return field < 0 ? QVariant() : QVariant(dataset.value(row, field).toString());
    }
    // The whole text and preview, for a panel narrower than a long name.
    if (role == Qt::ToolTipRole) {
        const QString text = data(index, Qt::DisplayRole).toString();
        const QString preview = data(index, PreviewRole).toString();
        return preview.isEmpty() ? text : text + QLatin1Char('\n') + preview;
    }
    return {};
}

QVariant DataTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (!m_columns.empty())
        return section >= 0 && size_t(section) < m_columns.size()
                   ? QVariant(m_columns[size_t(section)].caption)
                   : QVariant();
    return section == 0 ? QVariant(m_header) : QVariant();
}

Qt::ItemFlags DataTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // Editable only with declared columns, a column that is not read-only and names an existing
    // dataset field, and a writable dataset; the single-column form is never editable.
    if (index.isValid() && !m_columns.empty() && !m_columns[size_t(index.column())].readOnly &&
        fieldOf(index.column()) >= 0 && m_source->dataset().isWritable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The write goes to the source model at the node's dataset row and the column's dataset field.
    return m_source->setData(m_source->index(datasetRow(index), fieldOf(index.column())), value,
                             role);
}

// --- DataTree ------------------------------------------------------------------------------

DataTree::DataTree(QWidget *parent)
    : QTreeView(parent)
{
    setItemDelegate(new PreviewDelegate(this));
    // Read-only: no edit triggers, and whole rows are selected, one node at a time.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    QFont font = header()->font();
    font.setBold(true);
    header()->setFont(font);
    header()->setStretchLastSection(true);
}

DataTree::~DataTree() = default;

void DataTree::setDataSource(DataSource &source, const Fields &fields, const QString &header)
{
    // The old model is deleted only after the view holds the new one.
    QAbstractItemModel *old = model();
    m_model = new DataTreeModel(source, fields, header, this);
    m_source = &source;
    setModel(m_model);
    delete old;
    // After a rebuild every node is expanded again and the focus is put back.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        expandAll();
        followDataset(m_model->datasetRow(currentIndex()) >= 0 ? m_model->datasetRow(currentIndex())
                                                               : -1);
    });
    connect(&source.dataset(), &Dataset::currentRowChanged, this, &DataTree::followDataset);
    // A dataset reset puts the focus back on its current row as well.
    connect(&source.dataset(), &Dataset::reset, this,
            [this, &source] { followDataset(source.dataset().currentRow()); });
    expandAll();
    followDataset(source.dataset().currentRow());
}

QModelIndex DataTree::indexOfRow(int datasetRow) const
{
    return m_model ? m_model->indexOfRow(datasetRow) : QModelIndex();
}

int DataTree::datasetRow(const QModelIndex &index) const
{
    return m_model ? m_model->datasetRow(index) : -1;
}

void DataTree::followDataset(int datasetRow)
{
    if (m_syncing || !m_model)
        return;
    // m_syncing also keeps currentChanged from sending this move back to the dataset.
    m_syncing = true;
    const QModelIndex node = m_model->indexOfRow(datasetRow);
    if (node.isValid()) {
        setCurrentIndex(node);
        scrollTo(node);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_syncing = false;
}

void DataTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base handling runs first; an invalid current index emits nothing.
    QTreeView::currentChanged(current, previous);
    if (!m_model || !current.isValid())
        return;
    const int row = m_model->datasetRow(current);
    // A move made by followDataset, with m_syncing set, skips the dataset and only emits.
    if (!m_syncing && m_source) {
        // Moving the row re-reads its details; a failure there is shown, and the tree stays
        // where the dataset is.
        m_syncing = true;
        const bool moved = ActionGuard::run(this, [&] { m_source->dataset().setCurrentRow(row); });
        m_syncing = false;
        if (!moved) {
            followDataset(m_source->dataset().currentRow());
            return;
        }
    }
    emit focusedRowChanged(row);
}

void DataTree::keyboardSearch(const QString &search)
{
    if (!m_model || search.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Keys typed further apart than the application's keyboard input interval start a new search.
    if (now - m_lastKey > QApplication::keyboardInputInterval())
        m_search.clear();
    m_lastKey = now;
    m_search += search;
    // One letter typed again and again steps through the nodes starting with it; a longer
    // text narrows the search from the focused node on.
    const bool repeated = m_search.count(m_search.front()) == m_search.size();
    // Needle and node texts both go through TurkishText::folded, so they are compared in the same
    // folded form.
    const QString needle = TurkishText::folded(repeated ? m_search.left(1) : m_search);
    const QModelIndexList nodes = m_model->nodesInOrder();
    // With no focused node the search starts at the first node.
    qsizetype start = std::max<qsizetype>(0, nodes.indexOf(currentIndex()));
    if (repeated)
        ++start;
    for (qsizetype step = 0; step < nodes.size(); ++step) {
        // The search wraps round past the last node and visits each node at most once; an empty
        // tree finds nothing.
        const QModelIndex node = nodes.at((start + step) % nodes.size());
        if (TurkishText::folded(node.data().toString()).startsWith(needle)) {
            // setCurrentIndex goes through currentChanged, which moves the dataset to the found
            // node's row.
            setCurrentIndex(node);
            scrollTo(node);
            return;
        }
    }
}
