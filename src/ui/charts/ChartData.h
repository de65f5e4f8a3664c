#pragma once

#include <QColor>
#include <QList>
#include <QString>

// What the chart widgets draw: labelled amounts. An amount's `value` gives its geometry (a
// slice's angle, a bar's height), its `text` how it reads in tooltips and labels. A caller that
// holds the exact amount (a decimal read from the database) passes its text, so a tooltip never
// shows a figure rounded through floating point; an empty text shows `value` as "1.234,50".
struct ChartAmount
{
    ChartAmount() = default;
    // Not explicit: a caller with plain numbers writes them as they are, {120.5, 80}.
    ChartAmount(double amount, const QString &shownAs = {})
        : value(amount)
        , text(shownAs)
    {}

    double value = 0;
    QString text;

    QString shown() const;
};

// A slice of a pie: its name in the legend and tooltip, its amount, and its colour (an invalid
// colour takes the palette's colour for the slice's place).
struct ChartItem
{
    QString label;
    ChartAmount amount;
    QColor colour;
};

// A series of bars: its name in the legend and tooltip, one amount per category, and its colour
// (invalid: the palette's colour for the series' place).
struct ChartSeries
{
    QString label;
    QList<ChartAmount> amounts;
    QColor colour;
};

// The colours every chart takes its slices and bars from: ten, well apart from their neighbours,
// repeating after the tenth, and a grey for a slice that stands for the rest.
namespace ChartPalette {

QColor colour(int index);
QColor rest();

} // namespace ChartPalette
