#pragma once

#include "ChartData.h"
#include "ChartLegend.h"

#include <QStringList>
#include <QWidget>
#include <vector>

// Stacked bars of labelled series over categories (the months of a year, say): a stack per
// category, its series' amounts above zero piled up from the zero line in the series' order and
// those below zero down from it; an axis of amounts at steps of 1, 2 or 5 times a power of ten
// written in the program's number format ("40.000"); the categories' labels under the stacks;
// each stack's total above it, in whole units, where every total fits its column; the series'
// legend under the chart. The mouse over a bar shows its series, its category's full name and
// its amount at once ("ANA KART" / "Mart: 1.234,50"); over a legend entry, the series' name.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    // Which bar: a series and a category, -1 each for none.
    struct Bar
    {
        int series = -1;
        int category = -1;
        bool operator==(const Bar &) const = default;
    };

    explicit BarChart(QWidget *parent = nullptr);

    // The labels under the stacks and, for the tooltips, the categories' full names ("Oca",
    // "Ocak"); without names the labels serve.
    void setCategories(const QStringList &labels, const QStringList &names = {});
    // A series' amounts past the last category are not drawn; missing ones count as zero.
    void setSeries(const QList<ChartSeries> &series);
    const QList<ChartSeries> &series() const { return m_series; }
    const QStringList &categories() const { return m_labels; }

    // The area inside the axes.
    QRectF plotRect() const;
    // The bar of an amount; empty for an amount of zero.
    QRectF barRect(int series, int category) const;
    // The height of zero on the amount axis.
    qreal zeroY() const;
    // The axis' ticks from the bottom up, and their labels.
    const QList<double> &axisValues() const { return m_ticks; }
    QStringList axisLabels() const;
    // The total written above a stack ("1.500"); empty where there is nothing to add up, and
    // where not every total fits its column.
    QString totalText(int category) const;
    Bar barAt(const QPointF &point) const;
    // "ANA KART\nMart: 1.234,50"
    QString toolTipText(const Bar &bar) const;
    const ChartLegend &legend() const;
    Bar hovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The least height at this width that shows the whole legend over a plot worth reading.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    // Places the plot, the bars and the legend in the widget's rectangle; done again whenever
    // the size has changed since, also while the widget is hidden and has had no resize event.
    void relayout() const;
    void ensureLaidOut() const;
    QList<ChartLegend::Entry> legendEntries() const;
    QFont smallFont() const;
    QColor colourOf(int series) const;
    double amount(int series, int category) const;
    qreal yOf(double value) const;
    qreal axisWidth() const;
    QString toolTipAt(const QPointF &point) const;
    void hover(const QPointF &point, const QPoint &globalPoint);

    QStringList m_labels;
    QStringList m_names;
    QList<ChartSeries> m_series;
    QList<double> m_ticks;
    QStringList m_tickLabels;
    QStringList m_totals;               // whole units, or empty
    mutable std::vector<QRectF> m_bars; // series by series, category by category
    mutable bool m_totalsShown = false;
    mutable QRectF m_plot;
    mutable ChartLegend m_legend;
    mutable QSize m_laidOutSize;
    Bar m_hovered;
    int m_hoveredSeries = -1; // a legend entry under the mouse
    bool m_toolTipShown = false;
};
