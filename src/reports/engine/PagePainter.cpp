/*
 * Paints the items of one prepared page in list order, so later items cover earlier ones, choosing
 * the drawing by each item's kind: texts with fill, search mark, rotation and frame; lines and
 * shapes with a frame pen and optional fill; pictures scaled into their box; bar codes as filled
 * rectangles. The painter's state is saved around the whole page and the brush cleared after each
 * shape, so the caller gets its painter back as it was.
 */
#include "PagePainter.h"

#include "PageSearch.h"
#include "PreparedReport.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Reports::PagePainter {

namespace {

QPen framePen(const FrameSpec &frame)
{
    QPen pen(frame.color);
    // Widths under half a pixel are raised to 0.5 so hairline or zero-width frames still show;
    // flat caps keep line ends at the box corners instead of reaching past them by half the width.
    pen.setWidthF(std::max(0.5, frame.width));
    pen.setStyle(frame.style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawFrame(QPainter &painter, const QRectF &rect, const FrameSpec &frame)
{
    // edges is a bit set of FrameSpec::Edge values; with none set nothing is drawn.
    if (!frame.edges)
        return;
    painter.setPen(framePen(frame));
    const auto line = [&](QPointF a, QPointF b, QPointF shift) {
        painter.drawLine(a, b);
        if (frame.isDouble)
            painter.drawLine(a + shift, b + shift);
    };
    const double gap = frame.width * 2;
    if (frame.edges & FrameSpec::LeftEdge)
        line(rect.topLeft(), rect.bottomLeft(), QPointF(gap, 0));
    if (frame.edges & FrameSpec::RightEdge)
        line(rect.topRight(), rect.bottomRight(), QPointF(-gap, 0));
    if (frame.edges & FrameSpec::TopEdge)
        line(rect.topLeft(), rect.topRight(), QPointF(0, gap));
    if (frame.edges & FrameSpec::BottomEdge)
        line(rect.bottomLeft(), rect.bottomRight(), QPointF(0, -gap));
}

void drawText(QPainter &painter, const PreparedItem &item, const QString &found,
              Qt::CaseSensitivity cs)
{
    // Fill first, then the translucent yellow search mark over it, then the text and the frame on
    // top of both.
    if (item.fill.isValid())
        painter.fillRect(item.rect, item.fill);
    if (PageSearch::textMatches(item.text, found, cs))
        painter.fillRect(item.rect, QColor(255, 230, 0, 160));
    if (!item.text.isEmpty()) {
        painter.save();
        painter.setFont(item.font.toFont());
        painter.setPen(item.font.color);
        QRectF box = item.rect;
        // The text turns about the box centre; rotating by the negated angle turns it
        // counter-clockwise on screen for a positive rotation.
        if (item.rotation != 0) {
            painter.translate(box.center());
            painter.rotate(-item.rotation);
            // Past 45 degrees from a multiple of 180 the text runs across the box, so width and
            // height swap; e.g. 90 or -90 swaps them, 30 does not.
            const bool vertical = std::abs(std::fmod(item.rotation, 180.0)) > 45;
            const QSizeF size = vertical ? box.size().transposed() : box.size();
            // The box is rebuilt around the origin, which translate moved to the old centre.
            box = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
        }
        const QRectF textBox = box.adjusted(item.gapX, item.gapY, -item.gapX, -item.gapY);
        // TextDontClip lets text that does not fit run past the inset box instead of being cut
        // off.
        painter.drawText(textBox, int(item.alignment) | Qt::TextDontClip, item.text);
        painter.restore();
    }
    drawFrame(painter, item.rect, item.frame);
}

void drawPicture(QPainter &painter, const PreparedItem &item)
{
    QRectF target = item.rect;
    // Keeping the aspect ratio scales the image to the largest size that fits the box, placed at
    // its top left or centred when center is set; otherwise the image is stretched over the whole
    // box.
    if (item.keepAspectRatio && !item.image.isNull()) {
        QSizeF size = item.image.size();
        size.scale(item.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(item.rect.topLeft(), size);
        if (item.center)
            target.moveCenter(item.rect.center());
    }
    painter.drawImage(target, item.image);
    // The frame follows the object's box, not the scaled picture.
    drawFrame(painter, item.rect, item.frame);
}

} // namespace

void paint(QPainter &painter, const PreparedPage &page, const QString &found,
           Qt::CaseSensitivity cs)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedItem &item : page.items) {
        switch (item.kind) {
        case PreparedItem::Text:
            drawText(painter, item, found, cs);
            break;
        case PreparedItem::Line:
            // A line uses the first two points only; with fewer nothing is drawn.
            if (item.points.size() >= 2) {
                painter.setPen(framePen(item.frame));
                painter.drawLine(item.points.at(0), item.points.at(1));
            }
            break;
        case PreparedItem::Rectangle:
        case PreparedItem::RoundRectangle:
        case PreparedItem::Ellipse:
        case PreparedItem::Polygon:
            // Shapes get the frame pen only when some edge bit is set, and no fill when the fill
            // colour is invalid.
            painter.setPen(item.frame.edges ? framePen(item.frame) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            if (item.kind == PreparedItem::Rectangle)
                painter.drawRect(item.rect);
            else if (item.kind == PreparedItem::RoundRectangle)
                painter.drawRoundedRect(item.rect, item.curve, item.curve);
            else if (item.kind == PreparedItem::Ellipse)
                painter.drawEllipse(item.rect);
            else
                painter.drawPolygon(item.points);
            // Cleared so the shape's brush does not fill whatever is drawn next.
            painter.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Picture:
            drawPicture(painter, item);
            break;
        case PreparedItem::Bars:
            for (const QRectF &bar : item.bars)
                painter.fillRect(bar, item.fill.isValid() ? item.fill : QColor(Qt::black));
            break;
        }
    }
    painter.restore();
}

} // namespace Reports::PagePainter
