/*
 * Draws the positive amounts as a ring of slices, or a full pie when the hole ratio is zero, with
 * a legend beside or under it. `setItems` filters the items, fixes each slice's start and span in
 * degrees clockwise from twelve o'clock and lays out again. `relayout` takes its placement from
 * `placementFor`, and the geometry queries call `ensureLaidOut` first, so they match the current
 * size even before a resize event. Hit tests on slices, then on legend entries, set the hovered
 * index that moves a slice out, tints its legend entry and shows its tooltip at once.
 */
#include "PieChart.h"

#include "ui/DisplayFormat.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr qreal margin = 4;
constexpr qreal gap = 8;            // between the donut and its legend
constexpr qreal minimumPie = 64;    // the smallest donut worth drawing, in pixels
constexpr qreal legendShare = 0.55; // the most of the width a legend beside the donut takes

qreal radians(qreal degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The share of `part` in `total` as Turkish writes it, "%12,3".
QString shareText(double part, double total, const DisplayFormat &format)
{
    // The total is above zero whenever there is an item, since only positive amounts are kept: 30
    // of 120 gives 25.
    return QLatin1Char('%') + format.format(part / total * 100);
}

} // namespace

// Where the donut and its legend go in an area: the legend beside the donut (a column) or
// under it (rows).
struct PieChart::Placement
{
    QRectF pie;
    QPointF legendOrigin;
    qreal legendWidth = 0;
    ChartLegend::Arrangement arrangement = ChartLegend::Arrangement::Column;
};

PieChart::PieChart(QWidget *parent)
    : QWidget(parent)
{
    // Tracking delivers mouse moves without a pressed button, which hovering needs; the
    // height-for-width policy makes layouts ask heightForWidth.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PieChart::setItems(const QList<ChartItem> &items)
{
    m_items.clear();
    m_total = 0;
    // `!(v > 0)` also rejects NaN, since any comparison with NaN is false, and isfinite rejects
    // infinity.
    for (const ChartItem &item : items) {
        // Not above zero, or not a number: no slice can show it.
        if (!(item.amount.value > 0) || !std::isfinite(item.amount.value))
            continue;
        m_items.append(item);
        m_total += item.amount.value;
    }
    m_starts.clear();
    m_spans.clear();
    qreal start = 0;
    for (const ChartItem &item : m_items) {
        // Amounts of 30 and 90 make a total of 120, spans of 90 and 270 and starts of 0 and 90.
        const qreal span = m_items.size() == 1 ? 360 : item.amount.value / m_total * 360;
        m_starts.push_back(start);
        m_spans.push_back(span);
        start += span;
    }
    m_legend.setEntries(legendEntries());
    // The old hovered index could name a different slice now.
    m_hovered = -1;
    // Our own tooltip may name a slice that is gone; another widget's tooltip stays.
    if (m_toolTipShown)
        QToolTip::hideText();
    m_toolTipShown = false;
    relayout();
    // heightForWidth depends on the legend entries, so layouts are told the hint changed.
    updateGeometry();
    update();
}

void PieChart::setHoleRatio(qreal ratio)
{
    // The cap at 0.9 leaves the ring at least a tenth of the radius wide.
    m_holeRatio = std::clamp<qreal>(ratio, 0, 0.9);
    update();
}

qreal PieChart::startAngle(int index) const
{
    return index >= 0 && size_t(index) < m_starts.size() ? m_starts[size_t(index)] : 0;
}

qreal PieChart::spanAngle(int index) const
{
    return index >= 0 && size_t(index) < m_spans.size() ? m_spans[size_t(index)] : 0;
}

qreal PieChart::outerRadius() const
{
    // Shrunk by the explode distance so a moved-out slice stays inside the pie square: a side of
    // 200 explodes by round(6), 6, leaving a radius of 94.
    return std::max<qreal>(0, m_pie.width() / 2 - explodeDistance());
}

qreal PieChart::innerRadius() const
{
    return outerRadius() * m_holeRatio;
}

qreal PieChart::explodeDistance() const
{
    return std::max<qreal>(2, std::round(m_pie.width() * 0.03));
}

bool PieChart::contains(int index, const QPointF &point) const
{
    const QPointF offset = point - m_pie.center();
    const qreal distance = std::hypot(offset.x(), offset.y());
    if (distance > outerRadius() || distance < innerRadius())
        return false;
    // Clockwise from twelve o'clock: up is negative y on the screen.
    qreal angle = std::atan2(offset.x(), -offset.y()) * 180 / std::numbers::pi;
    // A point straight right of the centre gives 90 degrees; straight left gives -90, turned into
    // 270.
    if (angle < 0)
        angle += 360;
    const qreal start = startAngle(index);
    // Start inclusive and end exclusive, so a point on a border between slices belongs to one
    // only.
    return angle >= start && angle < start + spanAngle(index);
}

int PieChart::sliceAt(const QPointF &point) const
{
    ensureLaidOut();
    // The first slice containing the point; -1 in the hole, outside the ring or with no items.
    for (int i = 0; i < m_items.size(); ++i)
        if (contains(i, point))
            return i;
    return -1;
}

QString PieChart::toolTipText(int index) const
{
    // The label, the amount as the caller wrote it or formatted, and the share to one decimal in
    // brackets.
    if (index < 0 || index >= m_items.size())
        return {};
    static const DisplayFormat oneDecimal(QStringLiteral("0.0"));
    const ChartItem &item = m_items[index];
    return item.label + QStringLiteral(": ") + item.amount.shown() + QStringLiteral(" (") +
           shareText(item.amount.value, m_total, oneDecimal) + QLatin1Char(')');
}

QRectF PieChart::sliceTextRect(int index) const
{
    static const DisplayFormat whole(QStringLiteral("0"));
    const QString text = shareText(m_items[index].amount.value, m_total, whole);
    const QFontMetricsF metrics(legendFont());
    const QSizeF size(metrics.horizontalAdvance(text) + 2, metrics.height());
    // In the middle of the ring (two thirds out on a pie), half way through the slice.
    const qreal radius =
        m_holeRatio > 0 ? (outerRadius() + innerRadius()) / 2 : outerRadius() * 2 / 3;
    // The slice's middle in the same clockwise degrees; sin gives x and minus cos gives y, so a
    // middle of 90 lands right of the centre.
    const qreal middle = radians(startAngle(index) + spanAngle(index) / 2);
    const QPointF centre =
        m_pie.center() + QPointF(radius * std::sin(middle), -radius * std::cos(middle));
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QString PieChart::sliceText(int index) const
{
    ensureLaidOut();
    if (index < 0 || index >= m_items.size() || m_pie.isEmpty())
        return {};
    const QRectF rect = sliceTextRect(index);
    // The label shows only when all four corners of its box lie inside the slice's part of the
    // ring; a thin slice gets none.
    for (const QPointF &corner :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        if (!contains(index, corner))
            return {};
    static const DisplayFormat whole(QStringLiteral("0"));
    return shareText(m_items[index].amount.value, m_total, whole);
}

QColor PieChart::colourOf(int index) const
{
    const QColor &own = m_items[index].colour;
    // The palette colour goes by the slice's place among the kept items, not its place in the list
    // given to setItems.
    return own.isValid() ? own : ChartPalette::colour(index);
}

QFont PieChart::legendFont() const
{
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    return small;
}

QList<ChartLegend::Entry> PieChart::legendEntries() const
{
    QList<ChartLegend::Entry> entries;
    for (int i = 0; i < m_items.size(); ++i)
        entries.append({m_items[i].label, colourOf(i)});
    return entries;
}

PieChart::Placement PieChart::placementFor(const QRectF &area) const
{
    const QList<ChartLegend::Entry> entries = legendEntries();
    const QFont font = legendFont();

    Placement beside;
    // Beside: the legend as wide as its widest name but at most 55% of the area. An area of 300 by
    // 150 with a legend of 100 gives a donut side of min(150, 192), 150.
    beside.legendWidth =
        std::min(ChartLegend::naturalWidth(entries, font), std::floor(area.width() * legendShare));
    const qreal besideHeight =
        ChartLegend::height(entries, font, beside.legendWidth, ChartLegend::Arrangement::Column);
    const qreal besideSide =
        std::max<qreal>(0, std::min(area.height(), area.width() - beside.legendWidth - gap));
    {
        // The pair in the middle of the area, the legend centred on the donut's height.
        const qreal width = besideSide + gap + beside.legendWidth;
        const qreal left = area.left() + std::max<qreal>(0, (area.width() - width) / 2);
        beside.pie =
            QRectF(left, area.top() + (area.height() - besideSide) / 2, besideSide, besideSide);
        // The legend is centred on the area's height but starts no higher than the area's top when
        // taller.
        beside.legendOrigin = QPointF(beside.pie.right() + gap,
                                      std::max(area.top(), area.center().y() - besideHeight / 2));
    }

    Placement under;
    under.arrangement = ChartLegend::Arrangement::Rows;
    // Under: rows across the whole width, the donut taking the height the legend and gap leave, at
    // most the width.
    under.legendWidth = area.width();
    const qreal underHeight =
        ChartLegend::height(entries, font, area.width(), ChartLegend::Arrangement::Rows);
    const qreal underSide =
        std::max<qreal>(0, std::min(area.width(), area.height() - underHeight - gap));
    {
        const qreal height = underSide + gap + underHeight;
        const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
        under.pie = QRectF(area.left() + (area.width() - underSide) / 2, top, underSide, underSide);
        under.legendOrigin = QPointF(area.left(), under.pie.bottom() + gap);
    }

    // The legend must fit whole; of the two that do, the one with the larger donut.
    const bool besideFits = besideHeight <= area.height();
    const bool underFits = underSide >= minimumPie;
    if (besideFits && (!underFits || besideSide >= underSide))
        return beside;
    if (underFits)
        return under;
    return beside;
}

void PieChart::ensureLaidOut() const
{
    // Comparing sizes instead of waiting for resizeEvent keeps the geometry current for a hidden
    // widget that has had no resize.
    if (m_laidOutSize != size())
        relayout();
}

QRectF PieChart::pieRect() const
{
    ensureLaidOut();
    return m_pie;
}

const ChartLegend &PieChart::legend() const
{
    ensureLaidOut();
    return m_legend;
}

void PieChart::relayout() const
{
    m_laidOutSize = size();
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Without slices or room the donut is empty, and the legend is still laid out at the area's
    // corner so its queries answer for the current size.
    if (m_items.isEmpty() || area.width() <= 0 || area.height() <= 0) {
        m_pie = QRectF();
        m_legend.layout(legendFont(), area.topLeft(), std::max<qreal>(0, area.width()),
                        ChartLegend::Arrangement::Column);
        return;
    }
    const Placement placement = placementFor(area);
    m_pie = placement.pie;
    m_legend.layout(legendFont(), placement.legendOrigin, placement.legendWidth,
                    placement.arrangement);
}

int PieChart::heightForWidth(int width) const
{
    const QList<ChartLegend::Entry> entries = legendEntries();
    if (entries.isEmpty())
        return int(minimumPie + 2 * margin);
    const QFont font = legendFont();
    const qreal areaWidth = width - 2 * margin;
    // Beside the donut, when a donut fits next to the legend.
    const qreal legendWidth =
        std::min(ChartLegend::naturalWidth(entries, font), std::floor(areaWidth * legendShare));
    qreal least = std::numeric_limits<qreal>::max();
    // Beside counts only when a minimum donut fits next to the legend, its height being the taller
    // of donut and legend column; under, donut plus gap plus rows, is always computed, and the
    // lower of the two wins.
    if (areaWidth - legendWidth - gap >= minimumPie)
        least = std::max(minimumPie, ChartLegend::height(entries, font, legendWidth,
                                                         ChartLegend::Arrangement::Column));
    // Under it.
    least = std::min(
        least, minimumPie + gap +
                   ChartLegend::height(entries, font, areaWidth, ChartLegend::Arrangement::Rows));
    return int(std::ceil(least + 2 * margin));
}

QSize PieChart::sizeHint() const
{
    return {240, 180};
}

QSize PieChart::minimumSizeHint() const
{
    return {int(minimumPie + 2 * margin), int(minimumPie + 2 * margin)};
}

void PieChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PieChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The legend font derives from the widget font, so layout and heightForWidth both change.
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

void PieChart::paintEvent(QPaintEvent *)
{
    if (m_items.isEmpty())
        return;
    ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal outer = outerRadius();
    const qreal inner = innerRadius();
    const QPointF centre = m_pie.center();
    const QRectF outerRect(centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
    const QRectF innerRect(centre - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));

    painter.setFont(legendFont());
    for (int i = 0; i < m_items.size(); ++i) {
        // Qt counts angles anticlockwise from three o'clock.
        const qreal start = 90 - startAngle(i);
        // A slice starting at 0, twelve o'clock, becomes Qt's 90, and the negated span below draws
        // it clockwise.
        const qreal span = spanAngle(i);
        QPainterPath path;
        // The outer arc runs clockwise; a ring returns along the inner arc anticlockwise, while a
        // pie closes through the centre.
        path.arcMoveTo(outerRect, start);
        path.arcTo(outerRect, start, -span);
        if (inner > 0)
            path.arcTo(innerRect, start - span, span);
        else
            path.lineTo(centre);
        path.closeSubpath();
        QPointF shift;
        // Only the hovered slice of several moves out, along its middle angle, by the same
        // distance the radius was shrunk by.
        if (i == m_hovered && m_items.size() > 1) {
            const qreal middle = radians(startAngle(i) + span / 2);
            shift = QPointF(std::sin(middle), -std::cos(middle)) * explodeDistance();
        }
        painter.save();
        painter.translate(shift);
        const QColor colour = colourOf(i);
        // An outline in the base colour separates neighbouring slices; a single slice gets a width
        // of 0, a cosmetic pen.
        painter.setPen(QPen(palette().color(QPalette::Base), m_items.size() > 1 ? 1.5 : 0));
        painter.setBrush(colour);
        painter.drawPath(path);
        const QString text = sliceText(i);
        if (!text.isEmpty()) {
            // Dark text on a light slice, white on a dark one, by the colour's perceived
            // brightness (green counts most, blue least).
            const int brightness =
                (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
            // White gives 255 and dark text; pure blue gives 29 and white text.
            painter.setPen(brightness > 165 ? QColor(0x30, 0x30, 0x30) : QColor(Qt::white));
            painter.drawText(sliceTextRect(i), Qt::AlignCenter | Qt::TextDontClip, text);
        }
        painter.restore();
    }
    // The legend entries follow slice order, so the hovered index tints the matching entry.
    m_legend.paint(painter, palette(), m_hovered);
}

void PieChart::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void PieChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    int index = sliceAt(at);
    if (index < 0)
        index = legend().entryAt(at);
    // The tooltip changes only when the hover does, and moving onto empty space hides it only when
    // this widget showed it.
    if (index != m_hovered) {
        setHovered(index);
        // The amount shows at once, without the tooltip's delay.
        if (index >= 0) {
            QToolTip::showText(event->globalPosition().toPoint(), toolTipText(index), this);
            m_toolTipShown = true;
        } else if (m_toolTipShown) {
            QToolTip::hideText();
            m_toolTipShown = false;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void PieChart::leaveEvent(QEvent *event)
{
    // Clears the hover so no slice stays moved out after the mouse leaves.
    setHovered(-1);
    QWidget::leaveEvent(event);
}

bool PieChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The delayed tooltip event repeats the same lookup; on a miss it hides the tooltip and
        // marks the event ignored, yet still returns true.
        int index = sliceAt(help->pos());
        if (index < 0)
            index = legend().entryAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), toolTipText(index), this);
            m_toolTipShown = true;
        } else {
            QToolTip::hideText();
            m_toolTipShown = false;
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
