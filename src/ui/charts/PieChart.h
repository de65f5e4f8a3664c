#pragma once

#include "ChartData.h"
#include "ChartLegend.h"

#include <QWidget>
#include <vector>

// A donut (or a pie) of labelled amounts: a slice per item, clockwise from twelve o'clock in the
// order given, its share written on it where the text fits inside the slice, and a legend beside
// the donut or under it, whichever leaves the donut larger. An amount that is not above zero
// cannot be a slice: it is left out and counts in no share. The mouse over a slice or its legend
// entry moves the slice out a little and shows "GIDA: 1.234,50 (%12,3)" at once.
class PieChart : public QWidget
{
    Q_OBJECT

public:
    explicit PieChart(QWidget *parent = nullptr);

    void setItems(const QList<ChartItem> &items);
    // The items drawn, in order: those given, less the ones that are not above zero.
    const QList<ChartItem> &items() const { return m_items; }
    // The hole's radius as a share of the donut's: 0 draws a pie; 0.5 unless set.
    void setHoleRatio(qreal ratio);

    // Where slice `index` lies, in degrees clockwise from twelve o'clock.
    qreal startAngle(int index) const;
    qreal spanAngle(int index) const;
    // The square the donut is drawn in.
    QRectF pieRect() const;
    // The slice under `point` (in the ring, not in the hole), or -1.
    int sliceAt(const QPointF &point) const;
    // The text written on a slice ("%12"), empty where it does not fit.
    QString sliceText(int index) const;
    // "GIDA: 1.234,50 (%12,3)": the item's label, its amount as the caller wrote it and its share
    // with one decimal, the percent sign first as Turkish writes it.
    QString toolTipText(int index) const;
    const ChartLegend &legend() const;
    // The slice under the mouse, or -1.
    int hovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The least height at this width that shows the whole legend beside or under a donut.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placement;
    Placement placementFor(const QRectF &area) const;
    // Places the donut and the legend in the widget's rectangle; done again whenever the size
    // has changed since, also while the widget is hidden and has had no resize event.
    void relayout() const;
    void ensureLaidOut() const;
    void setHovered(int index);
    QList<ChartLegend::Entry> legendEntries() const;
    QFont legendFont() const;
    QColor colourOf(int index) const;
    qreal outerRadius() const;
    qreal innerRadius() const;
    qreal explodeDistance() const;
    QRectF sliceTextRect(int index) const;
    bool contains(int index, const QPointF &point) const;

    QList<ChartItem> m_items;
    std::vector<qreal> m_starts; // degrees clockwise from twelve o'clock
    std::vector<qreal> m_spans;
    double m_total = 0;
    qreal m_holeRatio = 0.5;
    mutable QRectF m_pie;
    mutable ChartLegend m_legend;
    mutable QSize m_laidOutSize;
    int m_hovered = -1;
    bool m_toolTipShown = false;
};
