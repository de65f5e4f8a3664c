/*
 * Paints one shared, read-only prepared page on a grey desk at the current zoom and marks the
 * current search. setPage and setZoom resize the widget to sizeHint, the zoomed page plus a margin
 * on each side. sheet() places the page, centred when the widget is wider. Painting scales the
 * painter so that PagePainter works in page pixels, then frames the current match.
 */
#include "PreviewPageView.h"

#include "PagePainter.h"

#include <QPainter>
#include <cmath>

namespace Reports {

namespace {
constexpr double deskMargin = 10; // px around the sheet
}

PreviewPageView::PreviewPageView(QWidget *parent)
    : QWidget(parent)
{}

void PreviewPageView::setPage(std::shared_ptr<const PreparedPage> page)
{
    m_page = std::move(page);
    resize(sizeHint());
    update();
}

void PreviewPageView::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    update();
}

void PreviewPageView::setSearch(const QString &text, Qt::CaseSensitivity cs, int currentItem)
{
    m_found = text;
    m_case = cs;
    m_currentItem = currentItem;
    update();
}

QSize PreviewPageView::sizeHint() const
{
    if (!m_page)
        return {200, 200};
    const QSizeF size = m_page->sizePixels() * m_zoom;
    return QSize(int(std::ceil(size.width() + 2 * deskMargin)),
                 int(std::ceil(size.height() + 2 * deskMargin)));
}

QRectF PreviewPageView::sheet() const
{
    const QSizeF size = m_page ? m_page->sizePixels() * m_zoom : QSizeF();
    // Centred in a wider widget; otherwise pinned at the margin, so the sheet's left edge never
    // moves out of reach.
    return QRectF(std::max(deskMargin, (width() - size.width()) / 2), deskMargin, size.width(),
                  size.height());
}

QPointF PreviewPageView::toWidget(const QPointF &pagePoint) const
{
    return sheet().topLeft() + pagePoint * m_zoom;
}

void PreviewPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (!m_page)
        return;
    const QRectF area = sheet();
    painter.fillRect(area.translated(3, 3), QColor(0x50, 0x50, 0x50));
    painter.fillRect(area, Qt::white);
    painter.translate(area.topLeft());
    painter.scale(m_zoom, m_zoom);
    PagePainter::paint(painter, *m_page, m_found, m_case);
    // Without search text there is no current match to frame.
    if (m_found.isEmpty())
        return;
    const auto &items = m_page->items;
    if (m_currentItem >= 0 && size_t(m_currentItem) < items.size()) {
        QPen pen(QColor(0xE0, 0x60, 0x00));
        // Divided by the zoom because the painter is scaled, so the frame stays 2 widget pixels
        // wide at any zoom.
        pen.setWidthF(2 / m_zoom);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(items[size_t(m_currentItem)].rect.adjusted(-1, -1, 1, 1));
    }
}

} // namespace Reports
