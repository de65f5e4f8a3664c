/*
 * Fits table columns to their content: contentWidth measures one column from its header hint and
 * the widest of at most sampleRows display texts, share hands out the width left over, and Fitter
 * ties both to a view. A Fitter is owned by its view, remeasures every column when the model
 * changes and shares out again whenever the viewport is resized, using the widths it measured
 * last.
 */
#include "ColumnFit.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace ColumnFit {

namespace {

// What QAbstractItemView gives its delegates to lay out a cell (its own is protected).
QStyleOptionViewItem cellOption(const QTableView &view)
{
    // Mirrors the option the view would build for a cell; hover and focus states are cleared so
    // the size measured is that of a plain cell.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // The view's icon size when one is set, otherwise the style's small icon size.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    option.showDecorationSelected = true;
    option.widget = &view;
    return option;
}

} // namespace

int contentWidth(const QTableView &view, int column, int besideCaption)
{
    const QHeaderView *header = view.horizontalHeader();
    const QAbstractItemModel *model = view.model();
    if (!model || header->isSectionHidden(column))
        return 0;
    // The header's size hint for the caption, plus the extra pixels, is the floor; a hidden header
    // adds nothing.
    int width = header->isHidden() ? 0 : header->sectionSizeHint(column) + besideCaption;
    // The widest text among the sampled rows, by its advance in its own font; the delegate
    // then lays out that one cell with its margins, icon and check box.
    const int rows = model->rowCount(view.rootIndex());
    const int measured = std::min(rows, sampleRows);
    const QFontMetrics viewMetrics(view.font());
    QModelIndex widest;
    int widestText = -1;
    // Lists repeat their texts (categories, movement types, dates): each distinct text in the
    // view's font is shaped once.
    QHash<QString, int> advances;
    for (int sample = 0; sample < measured; ++sample) {
        // With more rows than samples, rows are spread evenly from first to last: for 5000 rows
        // sample 0 reads row 0, sample 500 reads row 2502 and sample 999 reads row 4999. measured
        // - 1 is never zero here, since a single sample happens only with a single row, and qint64
        // keeps the product from overflowing.
        const int row =
            measured == rows ? sample : int(qint64(sample) * (rows - 1) / (measured - 1));
        const QModelIndex index = model->index(row, column, view.rootIndex());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant font = index.data(Qt::FontRole);
        int advance = 0;
        // A cell with a font of its own is measured in it every time; the cache holds only widths
        // in the view's font.
        if (font.isValid()) {
            advance = QFontMetrics(font.value<QFont>()).horizontalAdvance(text);
        } else {
            auto known = advances.constFind(text);
            if (known == advances.constEnd())
                known = advances.insert(text, viewMetrics.horizontalAdvance(text));
            advance = *known;
        }
        if (advance > widestText) {
            widestText = advance;
            widest = index;
        }
    }
    // Only the widest text's cell goes through the delegate, once per column; with no rows the
    // width stays at the header's.
    if (widest.isValid()) {
        const QAbstractItemDelegate *delegate = view.itemDelegateForIndex(widest);
        int cell = delegate->sizeHint(cellOption(view), widest).width();
        if (view.showGrid())
            ++cell; // the grid line takes the column's last pixel
        width = std::max(width, cell);
    }
    return width;
}

std::vector<int> share(const std::vector<int> &content, int available, int spare,
                       const std::vector<bool> &sharing)
{
    std::vector<int> widths = content;
    const int needed = std::accumulate(content.begin(), content.end(), 0);
    int left = available - needed;
    // When the content fills or exceeds the view, every width is returned unchanged.
    if (left <= 0)
        return widths;
    // All of the leftover goes to the spare column, but only when that index exists and the column
    // needs some width; otherwise the marked non-empty columns share it, or all non-empty ones.
    if (spare >= 0 && size_t(spare) < widths.size() && widths[size_t(spare)] > 0) {
        widths[size_t(spare)] += left;
        return widths;
    }
    std::vector<size_t> takers;
    for (size_t column = 0; column < widths.size(); ++column)
        if (widths[column] > 0 && column < sharing.size() && sharing[column])
            takers.push_back(column);
    if (takers.empty())
        for (size_t column = 0; column < widths.size(); ++column)
            if (widths[column] > 0)
                takers.push_back(column);
    if (takers.empty())
        return widths;
    // Equal shares; the pixels that do not divide go to the last columns.
    const int each = left / int(takers.size());
    const int rest = left % int(takers.size());
    for (size_t position = 0; position < takers.size(); ++position)
        widths[takers[position]] += each + (position >= takers.size() - size_t(rest) ? 1 : 0);
    return widths;
}

namespace {

// Watches one plain view: measures on changes of the model, shares out on changes of width.
class Fitter : public QObject
{
public:
    Fitter(QTableView *view, int spare)
        : QObject(view)
        , m_view(view)
        , m_spare(spare)
    {
        // The fitter sets every width itself, so the last section does not stretch and sections
        // stay interactive; a horizontal bar appears when the columns together are wider than the
        // view.
        QHeaderView *header = view->horizontalHeader();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QAbstractItemModel *model = view->model();
        // Resets and layout changes remeasure at once; inserted or removed rows, changed data and
        // changed captions are gathered into one remeasure on the next event-loop turn.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { measure(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { measure(); });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, [this] { measureLater(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { measureLater(); });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { measureLater(); });
        // Viewport resizes only share out the last measured widths again; nothing is remeasured.
        view->viewport()->installEventFilter(this);
        measure();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The event is passed on untouched; the filter only watches.
        if (event->type() == QEvent::Resize)
            distribute();
        return QObject::eventFilter(object, event);
    }

private:
    void measureLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            measure();
        });
    }

    void measure()
    {
        // Every column is remeasured, hidden ones coming out as 0.
        const int columns = m_view->model()->columnCount(m_view->rootIndex());
        m_content.assign(size_t(columns), 0);
        for (int column = 0; column < columns; ++column)
            m_content[size_t(column)] = contentWidth(*m_view, column);
        distribute();
    }

    void distribute()
    {
        const int available = m_view->viewport()->width();
        std::vector<int> content = m_content;
        // Each column is capped at the viewport width, so none is wider than the view, before the
        // leftover is shared.
        for (int &width : content)
            width = std::min(width, available);
        // No columns are marked, so with no spare column the leftover is split among all columns
        // that need width.
        const std::vector<int> widths = share(content, available, m_spare);
        QHeaderView *header = m_view->horizontalHeader();
        // Hidden sections keep their size, and widths beyond the header's section count are
        // skipped.
        for (size_t column = 0; column < widths.size() && int(column) < header->count(); ++column)
            if (!header->isSectionHidden(int(column)))
                header->resizeSection(int(column), widths[column]);
    }

    QTableView *m_view; // Not owned: the parent.
    int m_spare;
    std::vector<int> m_content;
    bool m_pending = false;
};

} // namespace

void install(QTableView *view, int spareColumn)
{
    // The fitter's parent is the view, which owns and deletes it; no pointer is kept.
    new Fitter(view, spareColumn);
}

} // namespace ColumnFit
