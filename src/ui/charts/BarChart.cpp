/*
 * Draws a stacked bar chart with one column per category and one segment per series: positive
 * amounts stack upward from zero, negative ones downward. setCategories and setSeries both call
 * rebuild, which sums each category's stacks, picks the tick values and their labels, formats the
 * totals and clears the hover state. relayout then turns the widget's size into the plot rectangle
 * and one cached rectangle per series and category. Getters call ensureLaidOut so that the cache
 * matches the current size before use. Painting, hit testing, highlighting and tooltips all read
 * those same cached rectangles and the legend's layout.
 */
#include "BarChart.h"

#include "ui/DisplayFormat.h"
#include "ui/TextMetrics.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// Space kept around the whole drawing, and also between the plot's right edge and the widget's.
constexpr qreal margin = 4;
constexpr qreal tickGap = 6;       // between an axis label and the plot
constexpr qreal minimumPlot = 100; // the lowest plot worth reading, in pixels
constexpr qreal barShare = 0.6;    // of a category's column

// The step between ticks for a range: 1, 2 or 5 times a power of ten, about five steps over it.
double tickStep(double range)
{
    // For example, a range of 730 gives rough 146, magnitude 100, fraction 1.46, nice 2 and a step
    // of 200. rebuild calls this only when highest > lowest, so the range is always positive.
    const double rough = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

} // namespace

// Mouse tracking lets hover work without a pressed button, and height-for-width makes layouts ask
// heightForWidth.
BarChart::BarChart(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// labels set the number of categories. names, where present, replace a label in the tooltip.
void BarChart::setCategories(const QStringList &labels, const QStringList &names)
{
    m_labels = labels;
    m_names = names;
    rebuild();
}

void BarChart::setSeries(const QList<ChartSeries> &series)
{
    m_series = series;
    rebuild();
}

// Missing amounts (a series shorter than the category list) and NaN or infinite ones count as
// zero, so sums and bar positions stay finite.
double BarChart::amount(int series, int category) const
{
    const QList<ChartAmount> &amounts = m_series[series].amounts;
    if (category >= amounts.size())
        return 0;
    const double value = amounts[category].value;
    return std::isfinite(value) ? value : 0;
}

// above and below hold each category's positive and negative sums. any marks the categories with a
// non-zero amount, and only those get a total text.
void BarChart::rebuild()
{
    const int categories = int(m_labels.size());
    std::vector<double> above(size_t(categories), 0);
    std::vector<double> below(size_t(categories), 0);
    std::vector<bool> any(size_t(categories), false);
    for (int s = 0; s < m_series.size(); ++s)
        for (int c = 0; c < categories; ++c) {
            const double value = amount(s, c);
            (value >= 0 ? above : below)[size_t(c)] += value;
            any[size_t(c)] = any[size_t(c)] || value != 0;
        }

    m_ticks.clear();
    m_tickLabels.clear();
    double lowest = 0;
    double highest = 0;
    // lowest and highest start at zero, so the axis always includes zero.
    for (int c = 0; c < categories; ++c) {
        lowest = std::min(lowest, below[size_t(c)]);
        highest = std::max(highest, above[size_t(c)]);
    }
    // With every amount zero, or with no categories, no ticks are made and paintEvent draws
    // nothing.
    if (highest > lowest) {
        const double step = tickStep(highest - lowest);
        // For example, sums from -150 to 730 with a step of 200 give first -200, last 800 and
        // count 5: ticks at -200, 0, 200, 400, 600 and 800.
        const double first = std::floor(lowest / step) * step;
        const double last = std::ceil(highest / step) * step;
        // Tick labels get two decimals only when the step is below one.
        const DisplayFormat format(step < 1 ? QStringLiteral(",0.00") : QStringLiteral(",0"));
        // lround keeps a quotient a hair below a whole number from dropping the last tick.
        const int count = int(std::lround((last - first) / step));
        for (int tick = 0; tick <= count; ++tick) {
            const double value = first + tick * step;
            // A tick a rounding error away from zero is zero, without a sign.
            m_ticks.append(std::abs(value) < step / 2 ? 0.0 : value);
            m_tickLabels.append(format.format(m_ticks.last()));
        }
    }

    // The totals in whole units: the sum of amounts of two decimals, rounded to the cent first
    // so that a sum such as 0.1 + 0.2 is not a hair off its half unit.
    static const DisplayFormat wholeUnits(QStringLiteral(",0"));
    m_totals.clear();
    for (int c = 0; c < categories; ++c) {
        // The stack's net total; for example, above 300 and below -120 give 180.
        const double total = above[size_t(c)] + below[size_t(c)];
        m_totals.append(any[size_t(c)] ? wholeUnits.format(std::round(total * 100) / 100)
                                       : QString());
    }

    m_legend.setEntries(legendEntries());
    // The hover state refers to the old indices, so it is cleared, and any visible tooltip is
    // hidden.
    m_hovered = {};
    m_hoveredSeries = -1;
    if (m_toolTipShown)
        QToolTip::hideText();
    m_toolTipShown = false;
    relayout();
    updateGeometry();
    update();
}

// A series' own colour wins; an invalid colour falls back to the palette's colour for its index.
QColor BarChart::colourOf(int series) const
{
    const QColor &own = m_series[series].colour;
    return own.isValid() ? own : ChartPalette::colour(series);
}

QFont BarChart::smallFont() const
{
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    return small;
}

QList<ChartLegend::Entry> BarChart::legendEntries() const
{
    QList<ChartLegend::Entry> entries;
    for (int s = 0; s < m_series.size(); ++s)
        entries.append({m_series[s].label, colourOf(s)});
    return entries;
}

// The widest tick label plus the gap. rebuild must have made the labels first; with no ticks the
// width is just the gap.
qreal BarChart::axisWidth() const
{
    const QFontMetricsF metrics(smallFont());
    qreal widest = 0;
    for (const QString &label : m_tickLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return std::ceil(widest) + tickGap;
}

// Maps a value linearly from the first tick at the plot's bottom to the last tick at its top. For
// example, ticks from -200 to 800 on a 200-pixel plot put 0 at 40 pixels above the bottom. With
// fewer than two ticks, every value sits on the bottom edge.
qreal BarChart::yOf(double value) const
{
    if (m_ticks.size() < 2)
        return m_plot.bottom();
    const double first = m_ticks.first();
    const double last = m_ticks.last();
    return m_plot.bottom() - (value - first) / (last - first) * m_plot.height();
}

qreal BarChart::zeroY() const
{
    ensureLaidOut();
    return yOf(0);
}

// The cached layout is redone only when the widget's size differs from the size it was laid out
// for.
void BarChart::ensureLaidOut() const
{
    if (m_laidOutSize != size())
        relayout();
}

QRectF BarChart::plotRect() const
{
    ensureLaidOut();
    return m_plot;
}

const ChartLegend &BarChart::legend() const
{
    ensureLaidOut();
    return m_legend;
}

// Lays out from the outside in: the margins, then the legend at the bottom, a line for category
// labels above it, a line at the top for totals, and the axis labels on the left. What remains is
// the plot.
void BarChart::relayout() const
{
    m_laidOutSize = size();
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const QFont small = smallFont();
    const qreal line = TextMetrics::lineHeight(small);
    const qreal legendHeight = m_series.isEmpty()
                                   ? 0
                                   : ChartLegend::height(legendEntries(), small, area.width(),
                                                         ChartLegend::Arrangement::Rows);
    m_legend.layout(small, QPointF(area.left(), area.bottom() - legendHeight), area.width(),
                    ChartLegend::Arrangement::Rows);

    // A line above the plot for the totals and the top label of the axis; a line under it
    // for the categories, then the legend.
    const qreal bottom = area.bottom() - legendHeight - (legendHeight > 0 ? margin : 0) - line;
    m_plot = QRectF(QPointF(area.left() + axisWidth(), area.top() + line),
                    QPointF(area.right() - margin, bottom));
    // A widget too small for the margins, lines and legend gets an empty plot rather than one of
    // negative size.
    if (m_plot.width() < 0 || m_plot.height() < 0)
        m_plot.setSize(
            QSizeF(std::max<qreal>(0, m_plot.width()), std::max<qreal>(0, m_plot.height())));

    const int categories = int(m_labels.size());
    // Bars are stored series-major, at index s * categories + c. Zero amounts leave empty
    // rectangles.
    m_bars.assign(size_t(m_series.size()) * size_t(categories), QRectF());
    m_totalsShown = false;
    if (categories == 0 || m_ticks.isEmpty())
        return;
    const qreal column = m_plot.width() / categories;
    const qreal barWidth = column * barShare;
    const QFontMetricsF metrics(small);
    m_totalsShown = true;
    for (int c = 0; c < categories; ++c) {
        const qreal left = m_plot.left() + c * column + (column - barWidth) / 2;
        double up = 0;
        double down = 0;
        for (int s = 0; s < m_series.size(); ++s) {
            const double value = amount(s, c);
            QRectF &bar = m_bars[size_t(s) * size_t(categories) + size_t(c)];
            if (value > 0) {
                // Each positive segment starts where the previous positive one ended, and
                // negatives stack separately downward. For example, amounts 100, -30 and 50 give
                // the segments 0..100, 0..-30 and 100..150.
                bar = QRectF(QPointF(left, yOf(up + value)), QPointF(left + barWidth, yOf(up)));
                up += value;
            } else if (value < 0) {
                bar = QRectF(QPointF(left, yOf(down)), QPointF(left + barWidth, yOf(down + value)));
                down += value;
            }
        }
        // If any category's total is wider than its column less two pixels, no totals are shown at
        // all.
        if (metrics.horizontalAdvance(m_totals[c]) > column - 2)
            m_totalsShown = false;
    }
}

// Out-of-range indices give an empty rectangle, which contains no point and is skipped when
// painting.
QRectF BarChart::barRect(int series, int category) const
{
    ensureLaidOut();
    const size_t index = size_t(series) * size_t(m_labels.size()) + size_t(category);
    if (series < 0 || category < 0 || category >= m_labels.size() || index >= m_bars.size())
        return {};
    return m_bars[index];
}

QStringList BarChart::axisLabels() const
{
    return m_tickLabels;
}

QString BarChart::totalText(int category) const
{
    ensureLaidOut();
    return m_totalsShown && category >= 0 && category < m_totals.size() ? m_totals[category]
                                                                        : QString();
}

// Searches series by series and returns the first bar that contains the point. With no hit it
// returns the default Bar, whose series is tested against zero by its callers.
BarChart::Bar BarChart::barAt(const QPointF &point) const
{
    for (int s = 0; s < m_series.size(); ++s)
        for (int c = 0; c < m_labels.size(); ++c)
            if (barRect(s, c).contains(point))
                return {s, c};
    return {};
}

// The text is the series label, then the category's name (falling back to its label), then the
// amount's own shown text.
QString BarChart::toolTipText(const Bar &bar) const
{
    if (bar.series < 0 || bar.series >= m_series.size() || bar.category < 0 ||
        bar.category >= m_labels.size())
        return {};
    const QString name =
        bar.category < m_names.size() ? m_names[bar.category] : m_labels[bar.category];
    const QList<ChartAmount> &amounts = m_series[bar.series].amounts;
    const ChartAmount shown = bar.category < amounts.size() ? amounts[bar.category] : ChartAmount{};
    return m_series[bar.series].label + QLatin1Char('\n') + name + QStringLiteral(": ") +
           shown.shown();
}

// Bars take precedence; otherwise the legend entry under the point gives its series label.
QString BarChart::toolTipAt(const QPointF &point) const
{
    const Bar bar = barAt(point);
    if (bar.series >= 0)
        return toolTipText(bar);
    const int entry = legend().entryAt(point);
    return entry >= 0 ? m_series[entry].label : QString();
}

// The least height at a width: the margins, the top and bottom text lines, the smallest readable
// plot, and the legend wrapped to the width plus its margin.
int BarChart::heightForWidth(int width) const
{
    const QFont small = smallFont();
    const qreal line = TextMetrics::lineHeight(small);
    const qreal legendHeight = m_series.isEmpty()
                                   ? 0
                                   : ChartLegend::height(legendEntries(), small, width - 2 * margin,
                                                         ChartLegend::Arrangement::Rows) +
                                         margin;
    return int(std::ceil(2 * margin + 2 * line + minimumPlot + legendHeight));
}

QSize BarChart::sizeHint() const
{
    return {480, 240};
}

// Wide enough for every category label side by side with four pixels to spare, plus the axis and
// the margins.
QSize BarChart::minimumSizeHint() const
{
    const QFontMetricsF metrics(smallFont());
    qreal widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal width = 2 * margin + axisWidth() + m_labels.size() * (widest + 4);
    return {int(std::ceil(width)), int(std::ceil(minimumPlot + 2 * margin))};
}

void BarChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BarChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

// Nothing is drawn before rebuild has produced ticks.
void BarChart::paintEvent(QPaintEvent *)
{
    if (m_ticks.isEmpty())
        return;
    ensureLaidOut();
    QPainter painter(this);
    const QFont small = smallFont();
    painter.setFont(small);
    const QFontMetricsF metrics(small);
    const qreal line = TextMetrics::lineHeight(small);
    const QColor text = palette().color(QPalette::Text);
    QColor grid = palette().color(QPalette::Mid);
    grid.setAlpha(70);

    // The axis: a line and a label at each tick, the zero line darker.
    for (int i = 0; i < m_ticks.size(); ++i) {
        // Rounding and then adding half a pixel puts one-pixel lines on pixel centres, so they
        // draw sharp.
        const qreal y = std::round(yOf(m_ticks[i])) + 0.5;
        painter.setPen(m_ticks[i] == 0 ? palette().color(QPalette::Mid) : grid);
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(margin, y - line / 2, m_plot.left() - margin - tickGap, line),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, m_tickLabels[i]);
    }

    const int categories = int(m_labels.size());
    const qreal column = categories > 0 ? m_plot.width() / categories : 0;
    // A hovered bar highlights its series in the legend; otherwise a hovered legend entry does.
    const int highlightedSeries = m_hovered.series >= 0 ? m_hovered.series : m_hoveredSeries;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < m_series.size(); ++s) {
        const QColor colour = colourOf(s);
        for (int c = 0; c < categories; ++c) {
            const QRectF bar = barRect(s, c);
            if (bar.isEmpty())
                continue;
            // A bar is lit when it is the one under the mouse, or when it belongs to the series
            // whose legend entry is hovered.
            const bool lit =
                Bar{s, c} == m_hovered || (m_hovered.series < 0 && s == m_hoveredSeries);
            painter.fillRect(bar, lit ? colour.lighter(125) : colour);
            if (lit) {
                painter.setPen(QPen(text, 1));
                painter.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setPen(text);
    for (int c = 0; c < categories; ++c) {
        // The total above the stack: over its bars above zero, else over the zero line.
        const QString total = totalText(c);
        if (!total.isEmpty()) {
            // Starts at the zero line and rises to the top of the highest positive segment, so a
            // stack of only negative amounts shows its total just above zero.
            qreal top = zeroY();
            for (int s = 0; s < m_series.size(); ++s)
                if (amount(s, c) > 0)
                    top = std::min(top, barRect(s, c).top());
            painter.drawText(QRectF(m_plot.left() + c * column, top - line, column, line),
                             Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, total);
        }
    }
    // The categories under the plot; where their labels are wider than a column, every
    // second (or third ...) one.
    qreal widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // For example, labels 70 pixels wide in 30-pixel columns give ceil(74 / 30) = 3, so every
    // third label is drawn.
    const int every = column > 0 ? std::max(1, int(std::ceil((widest + 4) / column))) : 1;
    for (int c = 0; c < categories; c += every)
        painter.drawText(QRectF(m_plot.left() + c * column, m_plot.bottom() + 1, column, line),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, m_labels[c]);

    m_legend.paint(painter, palette(), highlightedSeries);
}

// Repaints and updates the tooltip only when the hovered bar or legend entry changes.
void BarChart::hover(const QPointF &point, const QPoint &globalPoint)
{
    const Bar bar = barAt(point);
    const int entry = bar.series < 0 ? legend().entryAt(point) : -1;
    if (bar == m_hovered && entry == m_hoveredSeries)
        return;
    m_hovered = bar;
    m_hoveredSeries = entry;
    update();
    // The amount shows at once, without the tooltip's delay.
    const QString text = toolTipAt(point);
    if (!text.isEmpty()) {
        QToolTip::showText(globalPoint, text, this);
        m_toolTipShown = true;
    } else if (m_toolTipShown) {
        QToolTip::hideText();
        m_toolTipShown = false;
    }
}

void BarChart::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position(), event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void BarChart::leaveEvent(QEvent *event)
{
    // Leaving the widget clears both highlights.
    m_hovered = {};
    m_hoveredSeries = -1;
    update();
    QWidget::leaveEvent(event);
}

bool BarChart::event(QEvent *event)
{
    // The delayed tooltip event uses the same text as hover. With nothing under the point, the
    // tooltip is hidden and the event is marked ignored.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this);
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
