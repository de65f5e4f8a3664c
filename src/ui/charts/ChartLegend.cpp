/*
 * Lays out and draws a legend. `place` turns each entry into a rectangle and its wrapped lines,
 * measured with a Metrics built from the font, either stacked in a column or packed into centred
 * rows. The static `height` runs the same placement from a zero origin only to measure it.
 * `layout` keeps the result and its font, so `paint`, `entryRect`, `textRect`, `lines` and
 * `entryAt` all read the same rectangles; `setEntries` discards them until `layout` runs again.
 */
#include "ChartLegend.h"

#include "ui/TextMetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

// Sizes of a legend in its font: the line, the colour mark before a name, the gap after the
// mark and the room between entries.
struct ChartLegend::Metrics
{
    // Every size but the line is rounded to whole pixels from the font's height: at a height of 15
    // the mark is 9, the gap 6 and the spacing 15.
    explicit Metrics(const QFont &legendFont)
        : font(legendFont)
        , fontMetrics(legendFont)
        , line(TextMetrics::lineHeight(legendFont))
        , mark(std::round(fontMetrics.height() * 0.6))
        , gap(std::round(fontMetrics.height() * 0.4))
        , spacing(std::round(fontMetrics.height()))
    {}

    qreal textWidth(const QStringList &lines) const
    {
        qreal widest = 0;
        for (const QString &text : lines)
            widest = std::max(widest, fontMetrics.horizontalAdvance(text));
        return widest;
    }

    // The text in lines no wider than `width`: broken between words, or inside a word that
    // is longer than a whole line. Every letter stays.
    QStringList wrap(const QString &text, qreal width) const
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine textLine = layout.createLine(); textLine.isValid();
             textLine = layout.createLine()) {
            // A room of zero or less, from a legend narrower than its mark and gap, is raised to
            // one pixel so each line still gets a positive width.
            textLine.setLineWidth(std::max<qreal>(width, 1));
            // Trimming drops the spaces left at a break, so they count toward neither the drawn
            // text nor the measured width.
            lines.append(text.mid(textLine.textStart(), textLine.textLength()).trimmed());
        }
        layout.endLayout();
        // With no line from the layout, one empty line keeps the entry one line tall so it still
        // gets a rectangle.
        if (lines.isEmpty())
            lines.append(QString());
        return lines;
    }

    QFont font;
    QFontMetricsF fontMetrics;
    qreal line;
    qreal mark;
    qreal gap;
    qreal spacing;
};

void ChartLegend::setEntries(const QList<Entry> &entries)
{
    m_entries = entries;
    // Old rectangles may belong to entries that are gone; until the next layout the index queries
    // give empty results and entryAt gives -1.
    m_placed.clear();
}

qreal ChartLegend::naturalWidth(const QList<Entry> &entries, const QFont &font)
{
    const Metrics metrics(font);
    qreal widest = 0;
    for (const Entry &entry : entries)
        widest = std::max(widest, metrics.fontMetrics.horizontalAdvance(entry.name));
    // Mark, gap and widest name rounded up: a mark of 9, a gap of 6 and a name of 40.3 give 56; no
    // entries give 0, without a mark.
    return entries.isEmpty() ? 0 : std::ceil(metrics.mark + metrics.gap + widest);
}

qreal ChartLegend::height(const QList<Entry> &entries, const QFont &font, qreal width,
                          Arrangement arrangement)
{
    qreal bottom = 0;
    for (const Placed &placed : place(entries, font, QPointF(0, 0), width, arrangement))
        bottom = std::max(bottom, placed.rect.bottom());
    return std::ceil(bottom);
}

void ChartLegend::layout(const QFont &font, const QPointF &origin, qreal width,
                         Arrangement arrangement)
{
    m_font = font;
    m_placed = place(m_entries, font, origin, width, arrangement);
}

std::vector<ChartLegend::Placed> ChartLegend::place(const QList<Entry> &entries, const QFont &font,
                                                    const QPointF &origin, qreal width,
                                                    Arrangement arrangement)
{
    const Metrics metrics(font);
    const qreal textRoom = width - metrics.mark - metrics.gap;
    // A fifth of a line between entries and between rows: a line of 18 gives round(3.6), 4.
    const qreal rowGap = std::round(metrics.line * 0.2);
    std::vector<Placed> placed;
    placed.reserve(size_t(entries.size()));

    if (arrangement == Arrangement::Column) {
        qreal y = origin.y();
        for (const Entry &entry : entries) {
            const QStringList lines = metrics.wrap(entry.name, textRoom);
            // Each entry takes the whole width and one line's height per wrapped line: two lines
            // of 18 are 36 tall, and the next entry starts 4 below.
            const QRectF rect(origin.x(), y, width, metrics.line * lines.size());
            placed.push_back({rect, lines});
            y = rect.bottom() + rowGap;
        }
        return placed;
    }

    // Rows: entries on one line each, side by side while they fit; an entry longer than the
    // whole width has a row of its own and wraps in it.
    qreal y = origin.y();
    size_t rowStart = 0;
    qreal rowWidth = 0;
    qreal rowHeight = 0;
    const auto closeRow = [&] {
        // Centres the finished row by half its leftover width, by nothing when the row is as wide
        // as the legend or wider, then moves down by its tallest entry and the row gap.
        const qreal shift = std::max<qreal>(0, (width - rowWidth) / 2);
        for (size_t i = rowStart; i < placed.size(); ++i)
            placed[i].rect.translate(shift, 0);
        y += rowHeight + rowGap;
        rowStart = placed.size();
        rowWidth = 0;
        rowHeight = 0;
    };
    for (const Entry &entry : entries) {
        QStringList lines{entry.name};
        qreal entryWidth = metrics.mark + metrics.gap + metrics.textWidth(lines);
        // Only an entry too wide for the whole legend wraps, and it is measured again by its
        // widest wrapped line.
        if (entryWidth > width) {
            lines = metrics.wrap(entry.name, textRoom);
            entryWidth = metrics.mark + metrics.gap + metrics.textWidth(lines);
        }
        // At a width of 200, a row of 120, spacing 15 and an entry of 70 need 205, so the entry
        // starts a new row; the first entry of a row is placed whatever its width.
        if (rowWidth > 0 && rowWidth + metrics.spacing + entryWidth > width)
            closeRow();
        const qreal x = rowWidth == 0 ? 0 : rowWidth + metrics.spacing;
        const QRectF rect(origin.x() + x, y, entryWidth, metrics.line * lines.size());
        placed.push_back({rect, lines});
        rowWidth = x + entryWidth;
        rowHeight = std::max(rowHeight, rect.height());
    }
    // Centres the last row; with no entries there is none to close.
    if (placed.size() > rowStart)
        closeRow();
    return placed;
}

void ChartLegend::paint(QPainter &painter, const QPalette &palette, int highlighted) const
{
    const Metrics metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    // Bounded by the placed entries as well, so after setEntries without a new layout nothing is
    // drawn.
    for (int i = 0; i < count() && size_t(i) < m_placed.size(); ++i) {
        const Placed &placed = m_placed[size_t(i)];
        if (i == highlighted) {
            QColor tint = palette.color(QPalette::Highlight);
            // A light tint of the highlight colour, two pixels wider than the entry on each side.
            tint.setAlpha(48);
            painter.fillRect(placed.rect.adjusted(-2, 0, 2, 0), tint);
        }
        const QRectF mark(placed.rect.left(),
                          placed.rect.top() + std::round((metrics.line - metrics.mark) / 2),
                          metrics.mark, metrics.mark);
        painter.fillRect(mark, m_entries[i].colour);
        painter.setPen(palette.color(QPalette::Text));
        const QRectF text = textRect(i);
        for (int line = 0; line < placed.lines.size(); ++line)
            painter.drawText(
                QRectF(text.left(), text.top() + line * metrics.line, text.width(), metrics.line),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                placed.lines[line]);
    }
    painter.restore();
}

QRectF ChartLegend::entryRect(int index) const
{
    return index >= 0 && size_t(index) < m_placed.size() ? m_placed[size_t(index)].rect : QRectF();
}

QRectF ChartLegend::textRect(int index) const
{
    const QRectF entry = entryRect(index);
    if (entry.isNull())
        return entry;
    const Metrics metrics(m_font);
    return entry.adjusted(metrics.mark + metrics.gap, 0, 0, 0);
}

QStringList ChartLegend::lines(int index) const
{
    return index >= 0 && size_t(index) < m_placed.size() ? m_placed[size_t(index)].lines
                                                         : QStringList();
}

int ChartLegend::entryAt(const QPointF &point) const
{
    for (size_t i = 0; i < m_placed.size(); ++i)
        if (m_placed[i].rect.contains(point))
            return int(i);
    return -1;
}
