/*
 * Implements a QLayout that keeps its own list of items and places them in rows. The private
 * arrange fills each row greedily at the items' size hints. It only measures for heightForWidth,
 * and it also sets geometries for setGeometry, so both paths wrap the same way. The layout owns
 * its items and deletes any it still holds when destroyed.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    // Margins start at zero so that a nested strip adds no inset of its own; every size computed
    // below adds them back.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    // Any index below zero or past the end appends, so -1 and every too-large value both mean
    // last.
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value yields null for an index out of range, as QLayout expects of itemAt.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // The taken item passes to the caller, who then owns it; an index out of range gives null.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::spacing() const
{
    return m_spacing;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Items stay at their size hints, so the layout claims no spare space in either direction.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// As narrow as the widest item: every item on a row of its own.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Every item on one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    // Spacing falls only between shown items: widths 80, 50 and 60 with spacing 6 give 190 + 2 × 6
    // = 202.
    width += std::max(0, shown - 1) * m_spacing;
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The base call stores the rect as the layout's geometry before the items are placed in it.
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    QList<QLayoutItem *> row;
    int rowWidth = 0;
    int rowHeight = 0;
    // Places the collected row and moves top down; each item is offset from the row's tallest
    // height so the row stands on its bottom line.
    const auto placeRow = [&] {
        int x = area.left();
        for (QLayoutItem *item : row) {
            const QSize size = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, top + rowHeight - size.height()), size));
            x += size.width() + m_spacing;
        }
        if (!row.isEmpty())
            top += rowHeight + m_spacing;
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const int wider = rowWidth + (row.isEmpty() ? 0 : m_spacing) + size.width();
        // A row is closed only when it already holds an item, so an item wider than the area still
        // gets a row of its own.
        if (!row.isEmpty() && wider > area.width())
            placeRow();
        rowWidth += (row.isEmpty() ? 0 : m_spacing) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append(item);
    }
    placeRow();
    // The last spacing added has no row below it: width 150, spacing 6, items 80×20, 50×30, 60×20
    // fill 136, wrap at 202, advance 36 then 26, and use 62 − 6 = 56.
    const int used = top - area.top() - (top > area.top() ? m_spacing : 0);
    return used + contentsMargins().top() + contentsMargins().bottom();
}
