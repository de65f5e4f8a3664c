#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <vector>

class QPainter;
class QPalette;

// The legend of a chart: a colour mark and a name for each entry, laid out within a width. No
// entry is left out and no name loses a letter: a name too long for its line wraps onto the
// next, between words where it can and inside a word longer than the whole line.
class ChartLegend
{
public:
    enum class Arrangement
    {
        Column, // one entry under another, each as wide as the legend
        Rows    // entries side by side in as many centred rows as they need
    };

    struct Entry
    {
        QString name;
        QColor colour;
    };

    void setEntries(const QList<Entry> &entries);
    int count() const { return int(m_entries.size()); }

    // The width of the widest entry on one line, mark included.
    static qreal naturalWidth(const QList<Entry> &entries, const QFont &font);
    // The height the entries take when laid out in `width`.
    static qreal height(const QList<Entry> &entries, const QFont &font, qreal width,
                        Arrangement arrangement);

    // Lays the entries out with their top left corner at `origin`, within `width`.
    void layout(const QFont &font, const QPointF &origin, qreal width, Arrangement arrangement);
    // Draws the entries in the palette's text colour, entry `highlighted` on a tint.
    void paint(QPainter &painter, const QPalette &palette, int highlighted = -1) const;

    // Where entry `index` lies (mark and name), in the coordinates of the last layout.
    QRectF entryRect(int index) const;
    // Where its name is written, right of the mark.
    QRectF textRect(int index) const;
    // The entry's name as drawn, one text per line.
    QStringList lines(int index) const;
    // The entry at `point`, or -1.
    int entryAt(const QPointF &point) const;

private:
    struct Placed
    {
        QRectF rect;
        QStringList lines;
    };
    struct Metrics;
    static std::vector<Placed> place(const QList<Entry> &entries, const QFont &font,
                                     const QPointF &origin, qreal width, Arrangement arrangement);

    QList<Entry> m_entries;
    std::vector<Placed> m_placed;
    QFont m_font;
};
