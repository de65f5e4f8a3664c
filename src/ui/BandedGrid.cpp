/*
 * Shows a DataSource's rows through a GridModel in three side-by-side table views (left, middle
 * and right bands) that share one model and one selection model, so one current row spans all
 * bands. Each band's header paints its captions above a filter row. The typed, date or value
 * conditions set there are compiled into one row filter on the dataset. A FilterPrompt covers the
 * filter cells while no condition exists, and the footers paint the model's totals under each
 * band. The grid's current row and the dataset's are kept in step both ways, with m_syncing
 * stopping the echo. When fitting is on, content widths are measured first and the available width
 * is then shared out among the columns.
 */
#include "BandedGrid.h"

#include "ActionGuard.h"
#include "BandLinks.h"
#include "ColumnFit.h"
#include "EditorDelegate.h"
#include "GridModel.h"
#include "TextMetrics.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Formats.h"
#include "data/TurkishText.h"

#include <QCollator>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

// Stands for "no current column" until syncCurrentFromDataset picks the first navigable one.
const int noColumn = -1;

// The words a date condition shows in its filter cell; an unlisted enum value gives an empty cell.
QString dateFilterText(BandedGrid::DateFilter filter)
{
    switch (filter) {
    case BandedGrid::DateFilter::Today:
        return QStringLiteral("Bugün");
    case BandedGrid::DateFilter::Tomorrow:
        return QStringLiteral("Yarın");
    case BandedGrid::DateFilter::ThisWeek:
        return QStringLiteral("Bu hafta");
    case BandedGrid::DateFilter::ThisMonth:
        return QStringLiteral("Bu ay");
    case BandedGrid::DateFilter::NextMonth:
        return QStringLiteral("Gelecek ay");
    }
    return {};
}

// A date-time is reduced to its date, so any time of day matches a date range or a typed date;
// other values go through toDate, and an invalid result fails the date tests.
QDate dateOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// A view of one band: Insert and Delete do nothing, and focus moves between bands only
// through the grid.
class BandView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Accepting the key stops it here, so neither QTableView's own handling nor a parent
        // widget acts on it.
        if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) {
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

} // namespace

// The condition of one column of the filter row.
struct Condition
{
    // The kind decides which field counts: text for Typed, date for Date, value for Value; the
    // others keep their defaults.
    enum class Kind
    {
        Typed,
        Date,
        Value
    };
    Kind kind = Kind::Typed;
    QString text; // typed text
    BandedGrid::DateFilter date = BandedGrid::DateFilter::Today;
    // A null value means "rows whose cell is empty", as offered by the "(Boş)" entry of the value
    // menu.
    QVariant value;
};

// The header of a band: captions on top and, below them, the cells of the filter row; a small
// arrow on the columns that offer a drop-down of their values.
class GridHeader : public QHeaderView
{
public:
    GridHeader(BandedGrid::Private *grid, QWidget *parent);

    int captionHeight() const;
    int filterHeight() const;
    QRect filterRect(int logical) const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect arrowRect(int logical) const;
    BandedGrid::Private *m_grid;
    // Set when a press opened a menu, the filter editor or the value menu; the matching move and
    // release are then kept from QHeaderView, so that press does not also count as a section click
    // (a sort) or a drag.
    bool m_ownPress = false;
};

// Paints the footer cells of one band under its columns.
class FooterBar : public QWidget
{
public:
    FooterBar(BandedGrid::Private *grid, QTableView *view, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BandedGrid::Private *m_grid;
    // The band's view, whose horizontal header gives the positions and widths of the columns this
    // footer paints under.
    QTableView *m_view;
};

// The prompt lying over the filter cells of all bands until a condition is set.
class FilterPrompt : public QWidget
{
public:
    FilterPrompt(BandedGrid::Private *grid, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    BandedGrid::Private *m_grid;
};

// Holds every piece of state of a grid. The headers, footers, prompt and delegates keep a raw
// pointer to it, and q points back to the widget.
class BandedGrid::Private
{
public:
    explicit Private(BandedGrid *grid)
        : q(grid)
    {}

    GridModel *model() const { return m_model; }
    const GridColumn &column(int column) const { return m_model->column(column); }
    // Picks the view by the column's declared band, so a column is shown only in that band's view.
    QTableView *viewOf(int column) const;
    GridHeader *headerOf(QTableView *view) const
    {
        return static_cast<GridHeader *>(view->horizontalHeader());
    }
    // Every visible column, band after band in visual order; each header hides the other bands'
    // columns, so each column appears once.
    std::vector<int> navigationOrder() const;

    void buildViews();
    void updateBandWidths();
    void updateRowHeights();
    // Fitting the columns to their content: measuring reads the rows, sharing out only widths.
    void measureColumns();
    void measureColumnsLater();
    void fitColumns();
    void positionPrompt();
    void applyFilters();

    void startFilterEdit(GridHeader *header, int column);
    void showValueMenu(GridHeader *header, int column, const QPoint &at);
    void headerClicked(int column);
    void syncCurrentFromDataset(int datasetRow);
    void openEditorLater();
    void moveEditor(bool backward);

    BandedGrid *q;
    QPointer<DataSource> m_source;
    GridModel *m_model = nullptr;
    // Indexed by the integer value of GridColumn::Band; index 1 is taken as the middle band by the
    // scroll bars and the prompt.
    QTableView *m_views[3] = {nullptr, nullptr, nullptr};
    FooterBar *m_footers[3] = {nullptr, nullptr, nullptr};
    // One selection model shared by the three views, replacing the ones the views create
    // themselves.
    QItemSelectionModel *m_selection = nullptr;
    QScrollBar *m_vertical = nullptr;
    QScrollBar *m_horizontal = nullptr;
    QWidget *m_verticalSpacer = nullptr;
    FilterPrompt *m_prompt = nullptr;
    // Goes null once the editor, deleted on close, is destroyed; positionPrompt uses it to keep
    // the prompt hidden while an editor is open.
    QPointer<QLineEdit> m_filterEditor;

    // Keyed by model column; at most one condition per column, and a new one of any kind replaces
    // the old.
    std::map<int, Condition> m_conditions;
    bool m_filterOwner = false; // the dataset's row filter is ours
    bool m_filterRow = true;
    bool m_footer = true;
    bool m_sorting = true;
    bool m_editable = false;
    bool m_stretch = false;
    bool m_headerBold = false;
    // True while the current index is being set from the dataset, or the dataset row from the
    // current index, so neither handler answers the other.
    bool m_syncing = false;
    // Keeps repeated requests within one event-loop turn to a single queued editCurrentCell.
    bool m_editorPending = false;
    bool m_fit = false;
    int m_spareColumn = -1;
    // True while fitColumns resizes sections, so the sectionResized handler skips its per-section
    // band update; fitColumns does one update at the end.
    bool m_fitting = false;
    // Set while a measurement is queued; measureColumns clears it, so a queued run after a direct
    // one does nothing.
    bool m_measurePending = false;
    std::vector<int> m_contentWidths; // per column, while fitting to content
    // An invalid color leaves the default alternate-row color.
    QColor m_evenRows;
    // Invalid unless a reference date was set; the date conditions then count from the current
    // date.
    QDate m_today;
};

// --- GridHeader ----------------------------------------------------------------------------

GridHeader::GridHeader(BandedGrid::Private *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_grid(grid)
{
    // Clicks on captions reach headerClicked through sectionClicked for sorting.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int GridHeader::captionHeight() const
{
    // E.g. a line height of 16 gives a caption band 20 pixels high.
    return TextMetrics::lineHeight(font()) + 4;
}

int GridHeader::filterHeight() const
{
    // Zero when the filter row is hidden, which shrinks sizeHint to the caption and makes
    // paintSection stop after the caption.
    return m_grid->m_filterRow ? TextMetrics::lineHeight(font()) + 2 : 0;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(captionHeight() + filterHeight());
    return size;
}

QRect GridHeader::filterRect(int logical) const
{
    // In viewport coordinates, directly below the caption, so a QLineEdit made a child of the
    // viewport sits exactly over the filter cell.
    return QRect(sectionViewportPosition(logical), captionHeight(), sectionSize(logical),
                 filterHeight());
}

QRect GridHeader::arrowRect(int logical) const
{
    // A 12-pixel square ending 4 pixels before the section's right edge: a section at x 100 and 80
    // wide gives x = 164, matching the square paintSection draws at rect.right() - 15.
    const int x = sectionViewportPosition(logical) + sectionSize(logical) - 16;
    return QRect(x, (captionHeight() - 12) / 2, 12, 12);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    // The base class paints only the caption band; the filter cell below it is painted here.
    const QRect caption(rect.x(), rect.y(), rect.width(), captionHeight());
    // QHeaderView::paintSection may leave pen, brush and clip changed, so the painter is saved
    // around it.
    painter->save();
    QHeaderView::paintSection(painter, caption, logical);
    painter->restore();
    const GridColumn &column = m_grid->column(logical);
    if (column.headerFilter) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(rect.right() - 15, caption.y() + (caption.height() - 12) / 2, 12, 12);
        // Any condition on the column colors the arrow, not only one chosen from its menu.
        const bool active = m_grid->m_conditions.count(logical) > 0;
        painter->save();
        if (active)
            option.palette.setColor(QPalette::ButtonText, QColor(0, 0, 200));
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, painter, this);
        painter->restore();
    }
    if (filterHeight() == 0)
        return;
    // The cell starts one pixel below the caption's last row and keeps a right and bottom grid
    // line.
    const QRect cell(rect.x(), caption.bottom() + 1, rect.width(), filterHeight());
    painter->fillRect(cell, palette().base());
    painter->setPen(palette().mid().color());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    // Typed text as typed; date and value conditions as the words or formatted value filterText
    // gives them.
    const QString text = m_grid->q->filterText(logical);
    if (!text.isEmpty()) {
        painter->setPen(QColor(0, 0, 160));
        painter->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 8));
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // -1 for a press beyond the last column.
    const int logical = logicalIndexAt(event->position().toPoint());
    m_ownPress = false;
    // A right click anywhere in the filter row, even past the last column, offers removing one or
    // all conditions; "one" is disabled where the column has no condition.
    if (event->button() == Qt::RightButton && event->position().y() >= captionHeight() &&
        filterHeight() > 0) {
        m_ownPress = true;
        QMenu menu(this);
        QAction *one = menu.addAction(QStringLiteral("Koşulu kaldır"));
        one->setEnabled(logical >= 0 && !m_grid->q->filterText(logical).isEmpty());
        QAction *all = menu.addAction(QStringLiteral("Tüm koşulları kaldır"));
        all->setEnabled(m_grid->q->hasFilter());
        // exec blocks until the menu closes; a dismissed menu returns null and changes nothing.
        QAction *chosen = menu.exec(event->globalPosition().toPoint());
        if (chosen == one)
            m_grid->q->clearFilter(logical);
        else if (chosen == all)
            m_grid->q->clearFilters();
        return;
    }
    if (logical >= 0 && event->button() == Qt::LeftButton) {
        // A left click in the filter row opens the typed-condition editor over that cell.
        if (event->position().y() >= captionHeight() && filterHeight() > 0) {
            m_ownPress = true;
            m_grid->startFilterEdit(this, logical);
            return;
        }
        // The arrow is hit with 3 pixels of slack on each side; the menu opens at the section's
        // left edge just under the caption.
        if (m_grid->column(logical).headerFilter &&
            arrowRect(logical).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
            m_ownPress = true;
            m_grid->showValueMenu(
                this, logical,
                mapToGlobal(QPoint(sectionViewportPosition(logical), captionHeight())));
            return;
        }
    }
    // Any other press is left to QHeaderView, which gives resizing, moving and sectionClicked.
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The release belonging to a press handled above is swallowed, and the flag is reset for the
    // next press.
    if (m_ownPress) {
        m_ownPress = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_ownPress)
        QHeaderView::mouseMoveEvent(event);
}

// --- FooterBar -----------------------------------------------------------------------------

FooterBar::FooterBar(BandedGrid::Private *grid, QTableView *view, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_view(view)
{
    // The width is ignored as a hint; the layout or updateBandWidths sets it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize FooterBar::sizeHint() const
{
    // Footers may be bold.
    QFont bold = font();
    bold.setBold(true);
    return QSize(0, std::max(TextMetrics::lineHeight(font()), TextMetrics::lineHeight(bold)) + 4);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawLine(0, 0, width(), 0);
    const GridModel *model = m_grid->model();
    if (!model)
        return;
    const QHeaderView *header = m_view->horizontalHeader();
    // Columns of this band in visual order; a footer text may run on over neighbours without one
    // (a count under a narrow date column), to the right when left-aligned, else to the left.
    std::vector<int> columns;
    // Only the shown columns, in visual order, so moved columns are painted where they appear.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    // Separators are drawn for every column first; footer texts running over neighbours paint over
    // them afterwards.
    for (size_t position = 0; position < columns.size(); ++position) {
        const int column = columns[position];
        const QRect own(header->sectionViewportPosition(column), 1, header->sectionSize(column),
                        height() - 1);
        painter.setPen(palette().mid().color());
        painter.drawLine(own.topRight(), own.bottomRight());
    }
    for (size_t position = 0; position < columns.size(); ++position) {
        const int column = columns[position];
        const GridColumn &declared = model->column(column);
        // Columns without a footer paint nothing themselves and may be covered by a neighbour's
        // text.
        if (declared.footer == GridColumn::Footer::None)
            continue;
        const Qt::Alignment alignment = declared.alignment & Qt::AlignHorizontal_Mask;
        QRect cell(header->sectionViewportPosition(column), 1, header->sectionSize(column),
                   height() - 1);
        if (alignment & Qt::AlignRight) {
            // Walks left from position - 1 (the post-decrement tests before use) while the columns
            // have no footer: with A and B without footers followed by right-aligned C, C's text
            // may start at A's left edge.
            for (size_t other = position;
                 other-- > 0 && model->column(columns[other]).footer == GridColumn::Footer::None;)
                cell.setLeft(header->sectionViewportPosition(columns[other]));
        } else {
            // Walks right in the same way for left-aligned and centred texts, stopping at the
            // first column that has a footer.
            for (size_t other = position + 1;
                 other < columns.size() &&
                 model->column(columns[other]).footer == GridColumn::Footer::None;
                 ++other)
                cell.setRight(header->sectionViewportPosition(columns[other]) +
                              header->sectionSize(columns[other]) - 1);
        }
        QFont font = this->font();
        font.setBold(declared.footerBold);
        painter.setFont(font);
        painter.setPen(declared.footerColor.isValid() ? declared.footerColor
                                                      : palette().text().color());
        // Clears the separators inside a widened cell while keeping one pixel at each edge.
        painter.fillRect(cell.adjusted(1, 0, -1, 0), palette().window());
        // The column's horizontal alignment with vertical centring, e.g. a right-aligned sum stays
        // right-aligned under its column.
        painter.drawText(cell.adjusted(4, 0, -4, 0), int(alignment | Qt::AlignVCenter),
                         model->footerText(column));
    }
}

// --- FilterPrompt --------------------------------------------------------------------------

FilterPrompt::FilterPrompt(BandedGrid::Private *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setCursor(Qt::IBeamCursor);
    setToolTip(QStringLiteral("Arama ve filtreleme için tıklayınız."));
}

void FilterPrompt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    painter.setPen(palette().placeholderText().color());
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Arama ve filtreleme için tıklayınız."));
}

void FilterPrompt::mousePressEvent(QMouseEvent *event)
{
    // The prompt lies over the filter cells of all bands, so the click is mapped through global
    // coordinates into each visible band's header to find the column under it.
    const QPoint global = mapToGlobal(event->position().toPoint());
    for (QTableView *view : m_grid->m_views) {
        if (!view || !view->isVisible())
            continue;
        GridHeader *header = m_grid->headerOf(view);
        const QPoint local = header->mapFromGlobal(global);
        if (!header->rect().contains(local))
            continue;
        const int column = header->logicalIndexAt(local);
        if (column >= 0) {
            m_grid->startFilterEdit(header, column);
            return;
        }
    }
    // Beyond the last column: the first column of the first band.
    const std::vector<int> order = m_grid->navigationOrder();
    if (!order.empty())
        m_grid->startFilterEdit(m_grid->headerOf(m_grid->viewOf(order.front())), order.front());
}

// --- BandedGrid::Private -------------------------------------------------------------------

QTableView *BandedGrid::Private::viewOf(int column) const
{
    // The band's integer value is the index into m_views.
    return m_views[int(m_model->column(column).band)];
}

std::vector<int> BandedGrid::Private::navigationOrder() const
{
    std::vector<int> order;
    if (!m_model)
        return order;
    // Bands from index 0 to 2, each header in visual order, skipping hidden sections.
    for (int band = 0; band < 3; ++band) {
        const QHeaderView *header = m_views[band]->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                order.push_back(logical);
        }
    }
    return order;
}

void BandedGrid::Private::buildViews()
{
    auto *layout = new QGridLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each band's view sits in layout row 0 and its footer in row 1, both in the layout column of
    // the band's index.
    for (int band = 0; band < 3; ++band) {
        auto *view = new BandView(q);
        view->setFrameShape(QFrame::NoFrame);
        // The custom header draws the filter row and the arrows; it reports to this private part.
        view->setHorizontalHeader(new GridHeader(this, view));
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The views' own bars stay off; the shared bars built below move them.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // Cells open no editors until setEditable turns the triggers on.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->setCornerButtonEnabled(false);
        // Tab does not walk cells inside one view; editors leave through the delegate's
        // moveRequested, handled by moveEditor across all bands.
        view->setTabKeyNavigation(false);
        layout->addWidget(view, 0, band);
        m_views[band] = view;
        m_footers[band] = new FooterBar(this, view, q);
        layout->addWidget(m_footers[band], 1, band);
        // A resized column changes its band's fixed width and shifts the footer texts; during
        // fitColumns this is skipped and done once at the end.
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, q, [this] {
            if (m_fitting)
                return;
            updateBandWidths();
            for (FooterBar *footer : m_footers)
                footer->update();
        });
        // Footer positions come from the viewport, so scrolling a band sideways repaints its
        // footer.
        QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footers[band],
                         qOverload<>(&QWidget::update));
    }
    // Only layout column 1 (the middle band) takes spare width; the left and right bands keep the
    // fixed widths updateBandWidths gives them.
    layout->setColumnStretch(1, 1);
    m_views[int(GridColumn::Band::Middle)]->horizontalHeader()->setStretchLastSection(false);

    // One vertical bar for the three bands, beside the rows (below the headers).
    auto *side = new QWidget(q);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    m_verticalSpacer = new QWidget(side);
    sideLayout->addWidget(m_verticalSpacer);
    m_vertical = new QScrollBar(Qt::Vertical, side);
    sideLayout->addWidget(m_vertical, 1);
    layout->addWidget(side, 0, 3);
    m_horizontal = new QScrollBar(Qt::Horizontal, q);
    // The horizontal bar sits under the middle band only, in layout row 2.
    layout->addWidget(m_horizontal, 2, 1);

    BandLinks::linkScrollBars({m_views[0], m_views[1], m_views[2]}, m_vertical, m_horizontal);

    m_prompt = new FilterPrompt(this, q);
    // A delegate per view: a view takes every editor its delegate reports as its own.
    for (QTableView *view : m_views) {
        auto *delegate = new EditorDelegate(view);
        delegate->setFactory([this](QWidget *parent, const QModelIndex &index) {
            // Each editor is built from the declaration of the cell's column.
            return GridModel::createEditor(column(index.column()), parent);
        });
        QObject::connect(delegate, &EditorDelegate::moveRequested, q,
                         [this](bool backward) { moveEditor(backward); });
        view->setItemDelegate(delegate);
    }
    // Applies the initial row height, which depends on the font and on m_editable.
    updateRowHeights();
}

void BandedGrid::Private::updateRowHeights()
{
    // Cells keep the marks of accented capitals; an editable grid's cells also take its
    // editors whole (the cell is one pixel lower than the row: the grid line).
    const QFont font = q->font();
    // E.g. a line height of 16 gives rows of 18; when editable with an editor height of 20, rows
    // of 21.
    int height = TextMetrics::lineHeight(font) + 2;
    if (m_editable)
        height = std::max(height, TextMetrics::editorHeight(font) + 1);
    for (QTableView *view : m_views)
        view->verticalHeader()->setDefaultSectionSize(height);
}

void BandedGrid::Private::measureColumns()
{
    m_measurePending = false;
    // Measuring only serves fitting; without it, or without a model, the declared widths stand.
    if (!m_fit || !m_model)
        return;
    // One width per model column, hidden ones included, so a column index is its slot.
    m_contentWidths.assign(size_t(m_model->columnCount()), 0);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // The arrow of a header drop-down sits at the right end of the caption.
        const int arrow = this->column(column).headerFilter ? 16 : 0;
        int width = ColumnFit::contentWidth(*viewOf(column), column, arrow);
        // A sum is wider than any value it adds up; it gets its whole width too.
        const GridColumn &declared = this->column(column);
        if (declared.footer == GridColumn::Footer::Sum) {
            QFont font = q->font();
            font.setBold(declared.footerBold);
            // 10 pixels are added to the measured sum text as padding.
            width = std::max(
                width, QFontMetrics(font).horizontalAdvance(m_model->footerText(column)) + 10);
        }
        m_contentWidths[size_t(column)] = width;
    }
    // The measured widths are shared out at once against the current width of the grid.
    fitColumns();
}

int BandedGrid::contentWidth() const
{
    // Without fitting there is no content width to report, and 0 is returned.
    if (!d->m_fit || !d->m_model)
        return 0;
    // Measures at once when a measurement is queued or the model's column count has changed, so
    // the caller gets current widths, not stale ones.
    if (d->m_measurePending || d->m_contentWidths.size() != size_t(d->m_model->columnCount()))
        d->measureColumns();
    int width = 0;
    for (int column = 0; column < d->m_model->columnCount(); ++column)
        if (!d->viewOf(column)->horizontalHeader()->isSectionHidden(column))
            width += d->m_contentWidths[size_t(column)];
    // Adds the width of the vertical bar's side widget and the grid's margins to the shown
    // columns' widths.
    const QWidget *side = d->m_vertical->parentWidget();
    const QMargins margins = contentsMargins();
    return width + side->sizeHint().width() + margins.left() + margins.right();
}

void BandedGrid::Private::measureColumnsLater()
{
    if (!m_fit || m_measurePending)
        return;
    m_measurePending = true;
    // A burst of changes in one event-loop turn is measured once; the flag check skips the run
    // when a direct measureColumns has already cleared it.
    QTimer::singleShot(0, q, [this] {
        if (m_measurePending)
            measureColumns();
    });
}

void BandedGrid::Private::fitColumns()
{
    // Needs a complete measurement; a short or stale one leaves the columns as they are.
    if (!m_fit || !m_model || m_contentWidths.size() != size_t(m_model->columnCount()))
        return;
    const QWidget *side = m_vertical->parentWidget();
    // The vertical bar's width is subtracted only while its side widget would be shown.
    const int available =
        q->contentsRect().width() - (side->isVisibleTo(q) ? side->sizeHint().width() : 0);
    // A fixed band keeps room for the others: none of its columns takes over a third of the
    // grid; no middle column is wider than the middle band's view.
    std::vector<int> widths = m_contentWidths;
    std::vector<bool> middle(widths.size(), false);
    int fixed = 0;
    for (size_t column = 0; column < widths.size(); ++column) {
        if (this->column(int(column)).band == GridColumn::Band::Middle) {
            middle[column] = true;
            continue;
        }
        // E.g. 900 pixels available caps every left or right column at 300, so a 420-pixel column
        // gets 300; at least 1 for a tiny grid.
        widths[column] = std::min(widths[column], std::max(available / 3, 1));
        fixed += widths[column];
    }
    for (size_t column = 0; column < widths.size(); ++column)
        if (middle[column])
            widths[column] = std::min(widths[column], std::max(available - fixed, 1));
    // ColumnFit::share then adjusts the capped widths to the available width, given the spare
    // column and which columns are in the middle band.
    widths = ColumnFit::share(widths, available, m_spareColumn, middle);
    m_fitting = true;
    for (size_t column = 0; column < widths.size(); ++column)
        if (widths[column] > 0)
            viewOf(int(column))->horizontalHeader()->resizeSection(int(column), widths[column]);
    m_fitting = false;
    // One band update and one footer repaint after all sections are resized.
    updateBandWidths();
    for (FooterBar *footer : m_footers)
        footer->update();
}

void BandedGrid::Private::updateBandWidths()
{
    if (!m_model)
        return;
    // Only the left and right bands get fixed widths, equal to the sum of their shown sections;
    // the middle one fills the rest.
    for (int band : {int(GridColumn::Band::Left), int(GridColumn::Band::Right)}) {
        QTableView *view = m_views[band];
        const QHeaderView *header = view->horizontalHeader();
        int width = 0;
        for (int column = 0; column < m_model->columnCount(); ++column)
            if (!header->isSectionHidden(column))
                width += header->sectionSize(column);
        view->setFixedWidth(width);
        m_footers[band]->setFixedWidth(width);
        // A band without shown columns is hidden together with its footer; a footer also stays
        // hidden while footers are turned off.
        view->setVisible(width > 0);
        m_footers[band]->setVisible(width > 0 && m_footer);
    }
    // The band widths move the filter cells, so the prompt is placed again.
    positionPrompt();
}

void BandedGrid::Private::positionPrompt()
{
    if (!m_prompt)
        return;
    // Shown only with the filter row on, no condition set, no filter editor open and a model
    // present.
    const bool shown = m_filterRow && m_conditions.empty() && !m_filterEditor && m_model;
    m_prompt->setVisible(shown);
    if (!shown)
        return;
    // The prompt spans from the leftmost visible header's left edge to the rightmost one's right
    // edge, at the top of the filter row.
    int left = q->width();
    int right = 0;
    int top = 0;
    for (QTableView *view : m_views) {
        if (!view || !view->isVisibleTo(q))
            continue;
        const GridHeader *header = headerOf(view);
        const QPoint origin = header->mapTo(q, QPoint(0, header->captionHeight()));
        left = std::min(left, origin.x());
        right = std::max(right, origin.x() + header->width());
        top = origin.y();
    }
    // The height is the middle header's filter row height; all three headers use the same fonts.
    const int height = headerOf(m_views[1])->filterHeight();
    m_prompt->setGeometry(left, top, std::max(0, right - left), height);
    m_prompt->raise();
}

void BandedGrid::Private::startFilterEdit(GridHeader *header, int column)
{
    // Only one filter editor exists at a time; closing the old one deletes it.
    if (m_filterEditor)
        m_filterEditor->close();
    auto *editor = new QLineEdit(header->viewport());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setFrame(false);
    const auto found = m_conditions.find(column);
    // Only a typed condition is put back into the editor; over a date or value condition it starts
    // empty, and the first keystroke replaces that condition.
    if (found != m_conditions.end() && found->second.kind == Condition::Kind::Typed)
        editor->setText(found->second.text);
    editor->setGeometry(header->filterRect(column));
    m_filterEditor = editor;
    m_prompt->hide();
    QObject::connect(editor, &QLineEdit::textEdited, q,
                     [this, column](const QString &text) { q->setFilterText(column, text); });
    QObject::connect(editor, &QLineEdit::editingFinished, editor, [this, editor] {
        editor->close();
        // The closed editor is deleted later, so m_filterEditor still holds it here; placing the
        // prompt on the next turn lets it see the editor gone.
        QTimer::singleShot(0, q, [this] { positionPrompt(); });
    });
    editor->show();
    editor->setFocus();
}

void BandedGrid::Private::showValueMenu(GridHeader *header, int column, const QPoint &at)
{
    QMenu menu(header);
    // "(Tümü)" removes the column's condition instead of setting one.
    QAction *all = menu.addAction(QStringLiteral("(Tümü)"));
    QObject::connect(all, &QAction::triggered, q, [this, column] { q->clearFilter(column); });
    const DisplayFormat format(this->column(column).pattern);
    const QVariantList values = q->distinctValues(column);
    for (const QVariant &value : values) {
        // The null entry that distinctValues puts first is shown as "(Boş)" and chooses a value
        // condition with a null value.
        const QString text = value.isNull() ? QStringLiteral("(Boş)") : format.format(value);
        QAction *action = menu.addAction(text);
        QObject::connect(action, &QAction::triggered, q,
                         [this, column, value] { q->setValueFilter(column, value); });
    }
    // exec blocks; the chosen action's handler sets or clears the condition before it returns.
    menu.exec(at);
}

void BandedGrid::Private::headerClicked(int column)
{
    // Does nothing with sorting off, past the last column, on a column not declared sortable or on
    // a running-balance column.
    if (!m_sorting || !m_model || column < 0 || !this->column(column).sortable ||
        this->column(column).isRunningBalance())
        return;
    // Clicking the column sorted ascending sorts it descending; any other click, including one on
    // a column sorted descending, sorts ascending.
    const Qt::SortOrder order =
        m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    q->sortByColumn(column, order);
}

void BandedGrid::Private::syncCurrentFromDataset(int datasetRow)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    // A view row below zero means the dataset row is not shown (filtered out, or no row), and the
    // current index is cleared.
    const int view = m_model->viewRow(datasetRow);
    if (view >= 0) {
        const QModelIndex current = m_selection->currentIndex();
        // The column of the current cell is kept; with none, the first column in navigation order
        // is used, or 0.
        int column = current.isValid() ? current.column() : noColumn;
        if (column < 0) {
            const std::vector<int> order = navigationOrder();
            column = order.empty() ? 0 : order.front();
        }
        // The whole row is selected across the shared selection model, so all three bands show it.
        m_selection->setCurrentIndex(m_model->index(view, column),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
        // Only the column's band is scrolled; the shared vertical bar carries the other two along.
        viewOf(column)->scrollTo(m_model->index(view, column));
    } else {
        m_selection->clearCurrentIndex();
    }
    m_syncing = false;
}

void BandedGrid::Private::openEditorLater()
{
    if (!m_editable || m_editorPending)
        return;
    m_editorPending = true;
    // Deferred so the editor opens after the selection change that asked for it has been fully
    // handled.
    QTimer::singleShot(0, q, [this] {
        m_editorPending = false;
        q->editCurrentCell();
    });
}

void BandedGrid::Private::moveEditor(bool backward)
{
    const QModelIndex current = m_selection->currentIndex();
    // Without a current cell there is nowhere to move from.
    if (!current.isValid())
        return;
    std::vector<int> order;
    // A column counts as editable when its cell in row 0 has the editable flag, so editability is
    // taken as the same on every row.
    for (int column : navigationOrder())
        if (m_model->flags(m_model->index(0, column)) & Qt::ItemIsEditable)
            order.push_back(column);
    if (order.empty())
        return;
    const BandLinks::Step step = BandLinks::nextCell(order, current.column(), backward);
    // The last row stays put rather than wrapping round.
    const int row = std::clamp(current.row() + step.rows, 0, m_model->rowCount() - 1);
    // When the row did not change for a step that wanted another row, the column stays too, so the
    // cursor does not jump back to the first cell of that row.
    const int column = step.rows != 0 && row == current.row() ? current.column() : step.column;
    q->setCurrentViewRow(row, column);
    // The editor is reopened at the new cell after the move has settled.
    openEditorLater();
}

// --- BandedGrid ----------------------------------------------------------------------------

BandedGrid::BandedGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    // The views and bars exist from construction; the data arrives through setDataSource.
    d->buildViews();
}

BandedGrid::~BandedGrid()
{
    // The children go first, while the private part they report to still exists.
    if (d->m_filterEditor) {
        // Disconnected first, so nothing the editor emits while it is deleted reaches handlers
        // that use the private part.
        d->m_filterEditor->disconnect();
        delete d->m_filterEditor.data();
    }
    // A dataset that outlives the grid keeps no filter that reads the grid's conditions.
    if (d->m_filterOwner && d->m_source)
        d->m_source->dataset().clearRowFilter();
    if (d->m_source)
        disconnect(&d->m_source->dataset(), nullptr, this, nullptr);
    // The views, whose headers and delegates point at the private part, are deleted while it still
    // exists.
    for (QTableView *&view : d->m_views) {
        delete view;
        view = nullptr;
    }
}

void BandedGrid::setDataSource(DataSource &source, std::vector<GridColumn> columns)
{
    d->m_source = &source;
    // A previous model is replaced; the views are pointed at the new one below.
    delete d->m_model;
    d->m_model = new GridModel(source, std::move(columns), this);
    d->m_model->setEditable(d->m_editable);
    for (QTableView *view : d->m_views)
        view->setModel(d->m_model);
    // Each view's own selection model is replaced by the shared one and deleted only after
    // setSelectionModel, since the view held it until then.
    d->m_selection = new QItemSelectionModel(d->m_model, this);
    for (int band = 0; band < 3; ++band) {
        QTableView *view = d->m_views[band];
        QItemSelectionModel *own = view->selectionModel();
        view->setSelectionModel(d->m_selection);
        delete own;
        QHeaderView *header = view->horizontalHeader();
        for (int column = 0; column < d->m_model->columnCount(); ++column) {
            const GridColumn &declared = d->m_model->column(column);
            // Every view shows the whole model, but each header hides the columns of the other
            // bands and the undeclared ones.
            header->setSectionHidden(column, !declared.visible || int(declared.band) != band);
            header->resizeSection(column, declared.width);
        }
        // The middle band stretches only when stretching is asked for and fitting is off.
        if (band == int(GridColumn::Band::Middle) && d->m_stretch && !d->m_fit)
            header->setSectionResizeMode(QHeaderView::Stretch);
        QObject::connect(header, &QHeaderView::sectionClicked, this,
                         [this](int column) { d->headerClicked(column); });
        QObject::connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            // Clicks report dataset rows, not view rows, so filtering and sorting do not change
            // what listeners receive.
            emit rowClicked(d->m_model->datasetRow(index.row()));
        });
        QObject::connect(view, &QAbstractItemView::doubleClicked, this,
                         [this](const QModelIndex &index) {
                             emit rowDoubleClicked(d->m_model->datasetRow(index.row()));
                         });
    }
    // Connected after the views' own slots, so that an open editor is committed into its row
    // before the dataset moves (and posts it).
    QObject::connect(d->m_selection, &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex &current, const QModelIndex &previous) {
                         // A change of row by the user moves the dataset; a change caused by
                         // syncCurrentFromDataset is skipped through m_syncing.
                         if (current.row() != previous.row() && !d->m_syncing) {
                             const int row = d->m_model->datasetRow(current.row());
                             // Leaving an edited row posts it: a failure is shown, and the grid
                             // goes back to the row the dataset stayed on.
                             d->m_syncing = true;
                             // A row below zero has no dataset row to move to and counts as moved;
                             // otherwise ActionGuard shows any failure and returns false.
                             const bool moved = row < 0 || ActionGuard::run(this, [&] {
                                                    d->m_source->dataset().setCurrentRow(row);
                                                });
                             d->m_syncing = false;
                             if (!moved) {
                                 // On a failed move the selection goes back to the row the dataset
                                 // still stands on.
                                 d->syncCurrentFromDataset(d->m_source->dataset().currentRow());
                                 return;
                             }
                         }
                         if (current.row() != previous.row())
                             emit currentRowChanged(d->m_model->datasetRow(current.row()));
                         // openEditorLater does nothing unless the grid is editable.
                         if (current.isValid())
                             d->openEditorLater();
                     });
    // The dataset's own moves drive the selection, the other half of the two-way link.
    QObject::connect(&source.dataset(), &Dataset::currentRowChanged, this,
                     [this](int row) { d->syncCurrentFromDataset(row); });
    QObject::connect(d->m_model, &GridModel::totalsChanged, this, [this] {
        for (FooterBar *footer : d->m_footers)
            footer->update();
    });
    QObject::connect(d->m_model, &QAbstractItemModel::modelReset, this,
                     [this] { d->syncCurrentFromDataset(d->m_source->dataset().currentRow()); });
    // Fitted widths follow a reset at once, and later changes of rows or values at the next
    // turn of the event loop, once for a whole burst of them.
    QObject::connect(d->m_model, &QAbstractItemModel::modelReset, this,
                     [this] { d->measureColumns(); });
    // Rows arriving while the dataset reads on are not measured slice by slice: the widths
    // come from the first rows and are measured once more when the last row is in.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(d->m_model, signal, this, [this] {
            // While the dataset is still fetching, measuring waits; fetchFinished below measures
            // once when the last row is in.
            if (!d->m_source->dataset().isFetching())
                d->measureColumnsLater();
        });
    QObject::connect(&source.dataset(), &Dataset::fetchFinished, this,
                     [this] { d->measureColumnsLater(); });
    QObject::connect(d->m_model, &QAbstractItemModel::dataChanged, this,
                     [this] { d->measureColumnsLater(); });
    // The initial band widths, header font, row colors, current row and fitted widths are applied
    // to the new model.
    d->updateBandWidths();
    setHeaderBold(d->m_headerBold);
    setEvenRowColor(d->m_evenRows);
    d->syncCurrentFromDataset(source.dataset().currentRow());
    d->measureColumns();
}

DataSource *BandedGrid::dataSource() const
{
    return d->m_source;
}

Dataset *BandedGrid::dataset() const
{
    return d->m_source ? &d->m_source->dataset() : nullptr;
}

GridModel *BandedGrid::model() const
{
    return d->m_model;
}

int BandedGrid::columnOf(const QString &field) const
{
    // The field name is matched first, ignoring case, then the caption exactly; -1 when neither
    // matches.
    for (int column = 0; column < columnCount(); ++column)
        if (d->column(column).field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    for (int column = 0; column < columnCount(); ++column)
        if (d->column(column).caption == field)
            return column;
    return -1;
}

int BandedGrid::columnCount() const
{
    return d->m_model ? d->m_model->columnCount() : 0;
}

const GridColumn &BandedGrid::column(int column) const
{
    return d->column(column);
}

void BandedGrid::setEvenRowColor(const QColor &color)
{
    d->m_evenRows = color;
    for (QTableView *view : d->m_views) {
        QPalette palette = view->palette();
        // An invalid color restores the default palette's alternate color.
        palette.setColor(QPalette::AlternateBase,
                         color.isValid() ? color : QPalette().color(QPalette::AlternateBase));
        view->setPalette(palette);
    }
}

void BandedGrid::setFilterRowVisible(bool visible)
{
    d->m_filterRow = visible;
    for (QTableView *view : d->m_views) {
        // The header height is fixed to its hint, which includes the filter row only while it is
        // shown.
        view->horizontalHeader()->setFixedHeight(view->horizontalHeader()->sizeHint().height());
        view->horizontalHeader()->updateGeometry();
        view->updateGeometry();
        view->horizontalHeader()->viewport()->update();
    }
    // The spacer above the vertical bar matches the header height, so the bar starts level with
    // the first row.
    d->m_verticalSpacer->setFixedHeight(d->m_views[1]->horizontalHeader()->sizeHint().height());
    d->positionPrompt();
}

bool BandedGrid::isFilterRowVisible() const
{
    return d->m_filterRow;
}

void BandedGrid::setFooterVisible(bool visible)
{
    d->m_footer = visible;
    for (FooterBar *footer : d->m_footers)
        footer->setVisible(visible);
    d->updateBandWidths();
}

void BandedGrid::setHeaderBold(bool bold)
{
    d->m_headerBold = bold;
    for (QTableView *view : d->m_views) {
        QFont font = view->horizontalHeader()->font();
        font.setBold(bold);
        view->horizontalHeader()->setFont(font);
    }
    // A bold font changes the line height, so the header and filter-row heights are set again.
    setFilterRowVisible(d->m_filterRow);
    // Bold captions are wider, so widths are measured again.
    d->measureColumns();
}

void BandedGrid::setStretchColumns(bool stretch)
{
    d->m_stretch = stretch;
    // Stretching is dropped while fitting, since fitColumns sets the widths itself.
    d->m_views[int(GridColumn::Band::Middle)]->horizontalHeader()->setSectionResizeMode(
        stretch && !d->m_fit ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void BandedGrid::setColumnsFitContent(bool fit, int spareColumn)
{
    d->m_fit = fit;
    d->m_spareColumn = spareColumn;
    setStretchColumns(d->m_stretch);
    if (fit) {
        d->measureColumns();
        return;
    }
    // Turning fitting off drops the measurements and brings every column back to its declared
    // width.
    d->m_contentWidths.clear();
    if (d->m_model)
        for (int column = 0; column < d->m_model->columnCount(); ++column)
            d->viewOf(column)->horizontalHeader()->resizeSection(column, d->column(column).width);
}

bool BandedGrid::columnsFitContent() const
{
    return d->m_fit;
}

void BandedGrid::setSortingEnabled(bool enabled)
{
    d->m_sorting = enabled;
}

void BandedGrid::setEditable(bool editable)
{
    d->m_editable = editable;
    d->updateRowHeights();
    if (d->m_model)
        d->m_model->setEditable(editable);
    for (QTableView *view : d->m_views) {
        // An editable grid selects single cells so that one cell is edited; otherwise whole rows
        // are selected.
        view->setSelectionBehavior(editable ? QAbstractItemView::SelectItems
                                            : QAbstractItemView::SelectRows);
        view->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                       : QAbstractItemView::NoEditTriggers);
    }
    if (editable)
        d->openEditorLater();
}

bool BandedGrid::isEditable() const
{
    return d->m_editable;
}

void BandedGrid::setFilterText(int column, const QString &text)
{
    // An empty text removes the column's condition instead of filtering on nothing.
    if (text.isEmpty()) {
        clearFilter(column);
        return;
    }
    Condition condition;
    condition.text = text;
    // Any earlier condition of the column, of whatever kind, is replaced.
    d->m_conditions[column] = condition;
    d->applyFilters();
}

void BandedGrid::setDateFilter(int column, DateFilter filter)
{
    Condition condition;
    condition.kind = Condition::Kind::Date;
    condition.date = filter;
    d->m_conditions[column] = condition;
    d->applyFilters();
}

void BandedGrid::setValueFilter(int column, const QVariant &value)
{
    Condition condition;
    condition.kind = Condition::Kind::Value;
    condition.value = value;
    d->m_conditions[column] = condition;
    d->applyFilters();
}

void BandedGrid::clearFilter(int column)
{
    // Refilters only when a condition was actually removed.
    if (d->m_conditions.erase(column) > 0)
        d->applyFilters();
}

void BandedGrid::clearFilters()
{
    // The editor is closed first so that it shows no stale text after the conditions are gone.
    if (d->m_filterEditor)
        d->m_filterEditor->close();
    d->m_conditions.clear();
    d->applyFilters();
}

bool BandedGrid::hasFilter() const
{
    return !d->m_conditions.empty();
}

QString BandedGrid::filterText(int column) const
{
    const auto found = d->m_conditions.find(column);
    if (found == d->m_conditions.end())
        return {};
    const Condition &condition = found->second;
    switch (condition.kind) {
    case Condition::Kind::Typed:
        return condition.text;
    case Condition::Kind::Date:
        return dateFilterText(condition.date);
    case Condition::Kind::Value:
        // A null value reads "(Boş)", as in the value menu; any other value is formatted with the
        // column's pattern.
        return condition.value.isNull()
                   ? QStringLiteral("(Boş)")
                   : DisplayFormat(d->column(column).pattern).format(condition.value);
    }
    return {};
}

void BandedGrid::setReferenceDate(const QDate &date)
{
    d->m_today = date;
    // Date conditions count from this date, so they are rebuilt when it changes.
    if (!d->m_conditions.empty())
        d->applyFilters();
}

QVariantList BandedGrid::distinctValues(int column) const
{
    QVariantList values;
    const Dataset *data = dataset();
    // The model column is mapped to the dataset's stored column; without a dataset or a stored
    // field the list is empty.
    const int field = d->m_model ? d->m_model->fieldColumn(column) : -1;
    if (!data || field < 0)
        return values;
    QSet<QString> seen;
    bool sawNull = false;
    // Walks every row storedRowCount reports, reading storedValue.
    for (int row = 0; row < data->storedRowCount(); ++row) {
        const QVariant value = data->storedValue(row, field);
        if (value.isNull()) {
            sawNull = true;
            continue;
        }
        // Values are told apart by their text form, and the first value with a given text is kept.
        const QString key = value.toString();
        if (!seen.contains(key)) {
            seen.insert(key);
            values << value;
        }
    }
    // Turkish collation with numeric mode puts "2" before "10" and orders Turkish letters by their
    // alphabet.
    QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    collator.setNumericMode(true);
    std::sort(values.begin(), values.end(), [&](const QVariant &a, const QVariant &b) {
        // The comparison follows the type of the left-hand value.
        if (a.typeId() == QMetaType::QString)
            return collator.compare(a.toString(), b.toString()) < 0;
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    });
    if (sawNull)
        values.prepend(QVariant());
    return values;
}

void BandedGrid::Private::applyFilters()
{
    Dataset *data = q->dataset();
    // Headers and prompt are refreshed even without a dataset, so the filter cells show the
    // conditions.
    q->update();
    for (QTableView *view : m_views)
        view->horizontalHeader()->viewport()->update();
    positionPrompt();
    if (!data)
        return;
    if (m_conditions.empty()) {
        // With no conditions left, the dataset's filter is cleared only when it is this grid's.
        if (m_filterOwner)
            data->clearRowFilter();
        m_filterOwner = false;
        return;
    }
    // Each test reads one stored column; fields are looked up again at the start of every pass
    // (row 0), since the dataset's statement may have been replaced since.
    struct Test
    {
        QString field;
        int column = -1;
        Condition condition;
        QString needle; // folded text
        std::optional<double> number;
        std::optional<QDate> date;
        QDate from, to;                             // date range
        std::shared_ptr<QHash<QString, bool>> seen; // text -> matches, for repeated texts
    };
    std::vector<Test> tests;
    // The reference date, or the current date when none was set.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    for (const auto &[column, condition] : m_conditions) {
        Test test;
        test.field = this->column(column).field;
        test.condition = condition;
        if (condition.kind == Condition::Kind::Typed) {
            // One typed text is prepared three ways, as folded text, amount and date; the stored
            // value's type decides which is used.
            test.needle = TurkishText::folded(condition.text.trimmed());
            test.number = Formats::parseMoney(condition.text);
            test.date = Formats::parseDate(condition.text);
            test.seen = std::make_shared<QHash<QString, bool>>();
        } else if (condition.kind == Condition::Kind::Date) {
            switch (condition.date) {
            case DateFilter::Today:
                test.from = test.to = today;
                break;
            case DateFilter::Tomorrow:
                test.from = test.to = today.addDays(1);
                break;
            case DateFilter::ThisWeek:
                // Monday through Sunday: with dayOfWeek 3 the range starts two days back and ends
                // four days ahead.
                test.from = today.addDays(1 - today.dayOfWeek());
                test.to = test.from.addDays(6);
                break;
            case DateFilter::ThisMonth:
                // From the 1st to the day before the 1st of the next month, so month lengths and
                // leap years need no special case.
                test.from = QDate(today.year(), today.month(), 1);
                test.to = test.from.addMonths(1).addDays(-1);
                break;
            case DateFilter::NextMonth:
                // QDate::addMonths carries the year, so the last month of a year gives the first
                // month of the next.
                test.from = QDate(today.year(), today.month(), 1).addMonths(1);
                test.to = test.from.addMonths(1).addDays(-1);
                break;
            }
        }
        tests.push_back(test);
    }
    // From here on the dataset's row filter is this grid's, and the destructor and a later empty
    // set clear it.
    m_filterOwner = true;
    // The lambda owns its own copy of the tests; the caches are shared pointers, so every copy of
    // the filter uses the same cache.
    data->setRowFilter([data, tests](int row) mutable {
        // Row 0 starts a pass: field positions are looked up again and the caches emptied.
        if (row == 0) {
            for (Test &test : tests) {
                test.column = data->fieldIndex(test.field);
                if (test.seen)
                    test.seen->clear();
            }
        }
        for (Test &test : tests) {
            // A condition whose field the dataset does not have passes every row.
            if (test.column < 0)
                continue;
            const QVariant value = data->storedValue(row, test.column);
            switch (test.condition.kind) {
            case Condition::Kind::Date: {
                const QDate date = dateOf(value);
                // An empty or non-date value fails a date condition.
                if (!date.isValid() || date < test.from || date > test.to)
                    return false;
                break;
            }
            case Condition::Kind::Value:
                // A null condition matches only null cells; otherwise the text forms must be
                // equal.
                if (value.isNull() != test.condition.value.isNull() ||
                    (!value.isNull() && value.toString() != test.condition.value.toString()))
                    return false;
                break;
            case Condition::Kind::Typed:
                // Null cells never match a typed condition.
                if (value.isNull())
                    return false;
                switch (value.typeId()) {
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                    // A date cell matches only when the typed text parsed as a date and the days
                    // agree.
                    if (!test.date || dateOf(value) != *test.date)
                        return false;
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                case QMetaType::Float:
                case QMetaType::Short:
                    // A typed amount matches within 0.005, e.g. 12.50 matches a stored 12.504;
                    // text that did not parse as an amount matches no number cell.
                    if (!test.number || std::abs(value.toDouble() - *test.number) > 0.005)
                        return false;
                    break;
                case QMetaType::QTime:
                    // A time cell is formatted, with seconds only when the typed text runs past
                    // five characters, and must begin with the trimmed typed text.
                    if (!Formats::time(value.toTime(), test.condition.text.size() > 5)
                             .startsWith(test.condition.text.trimmed()))
                        return false;
                    break;
                default: {
                    // Any other cell matches when its text contains the folded needle; the result
                    // is cached per distinct text.
                    const QString text = value.toString();
                    auto found = test.seen->constFind(text);
                    if (found == test.seen->constEnd()) {
                        const bool matches = TurkishText::contains(text, test.needle);
                        // Only repeated texts pay for the cache; a column of unique texts stops
                        // filling it.
                        if (test.seen->size() < 65536)
                            test.seen->insert(text, matches);
                        if (!matches)
                            return false;
                    } else if (!*found) {
                        return false;
                    }
                }
                }
                break;
            }
        }
        return true;
    });
}

void BandedGrid::sortByColumn(int column, Qt::SortOrder order)
{
    if (!d->m_model)
        return;
    // The sort is done in the model; the dataset's row order is left alone.
    d->m_model->sort(column, order);
    for (QTableView *view : d->m_views) {
        // A column of -1 hides the sort arrow in all three headers.
        view->horizontalHeader()->setSortIndicatorShown(column >= 0);
        view->horizontalHeader()->setSortIndicator(column, order);
    }
    // Measured again with the sort arrow in the header.
    d->measureColumns();
}

void BandedGrid::clearSort()
{
    sortByColumn(-1);
}

int BandedGrid::rowCount() const
{
    return d->m_model ? d->m_model->rowCount() : 0;
}

QString BandedGrid::cellText(int viewRow, int column) const
{
    // Takes a view row (after filtering and sorting) and needs a model.
    return d->m_model->data(d->m_model->index(viewRow, column), Qt::DisplayRole).toString();
}

QString BandedGrid::footerText(int column) const
{
    // Needs a model.
    return d->m_model->footerText(column);
}

int BandedGrid::currentViewRow() const
{
    return d->m_selection ? d->m_selection->currentIndex().row() : -1;
}

void BandedGrid::setCurrentViewRow(int viewRow, int column)
{
    // Rows outside the view are ignored.
    if (!d->m_model || viewRow < 0 || viewRow >= d->m_model->rowCount())
        return;
    if (column < 0) {
        const QModelIndex current = d->m_selection->currentIndex();
        const std::vector<int> order = d->navigationOrder();
        // Without a column given, the current cell's column is kept, or the first navigable one.
        column = current.isValid() ? current.column() : (order.empty() ? 0 : order.front());
    }
    const QModelIndex index = d->m_model->index(viewRow, column);
    // An editable grid selects just the cell; otherwise the whole row is selected.
    d->m_selection->setCurrentIndex(index, d->m_editable ? QItemSelectionModel::ClearAndSelect
                                                         : QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    d->viewOf(column)->scrollTo(index);
}

QTableView *BandedGrid::view(GridColumn::Band band) const
{
    return d->m_views[int(band)];
}

QTableView *BandedGrid::viewOf(int column) const
{
    return d->viewOf(column);
}

QScrollBar *BandedGrid::verticalScrollBar() const
{
    return d->m_vertical;
}

QScrollBar *BandedGrid::horizontalScrollBar() const
{
    return d->m_horizontal;
}

bool BandedGrid::closeOpenEditor(bool commit)
{
    if (!d->m_model)
        return true;
    const QModelIndex current = d->m_selection->currentIndex();
    // With no current cell there is no editor and the result is true; otherwise the delegate of
    // the cell's band closes it, committing or not.
    return !current.isValid() ||
           EditorDelegate::closeEditorOf(d->viewOf(current.column()), current, commit);
}

void BandedGrid::editCurrentCell(int column)
{
    if (!d->m_editable || !d->m_model)
        return;
    QModelIndex current = d->m_selection->currentIndex();
    if (!current.isValid())
        return;
    // A column given moves the current cell to it in the same row first.
    if (column >= 0 && column != current.column()) {
        setCurrentViewRow(current.row(), column);
        current = d->m_selection->currentIndex();
    }
    // Non-editable cells open nothing.
    if (!(d->m_model->flags(current) & Qt::ItemIsEditable))
        return;
    QTableView *view = d->viewOf(current.column());
    // Focus goes to the band holding the cell, so the editor takes keys at once.
    view->setFocus();
    view->scrollTo(current);
    view->edit(current);
}

void BandedGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The available width changed, so the measured widths are shared out again and the prompt is
    // placed again.
    d->fitColumns();
    d->positionPrompt();
}

void BandedGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Widths and the prompt are placed when shown, since the side bar's visibility counts only
    // from then.
    d->fitColumns();
    d->positionPrompt();
}

void BandedGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes row heights, header heights and content widths; the check skips the event
    // while the views are gone in the destructor.
    if (event->type() == QEvent::FontChange && d->m_views[0]) {
        d->updateRowHeights();
        setFilterRowVisible(d->m_filterRow);
        d->measureColumns();
    }
}
