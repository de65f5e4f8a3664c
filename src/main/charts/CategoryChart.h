#pragma once

#include "ChartPanel.h"

class PieChart;

// The selected card's spending by category as a donut, over the category distribution of the
// main window (columns NEVI and DAGILIM, Tbl_Kart_Dagilim): a slice per category in descending
// order of amount, those past the seventh together as "Diğer". A category whose sum is zero or
// less (cancellations outweighing spendings) is left out and its amount counts in no share.
// Each slice's tooltip reads "GIDA: 1.234,50 (%12,3)"; the legend names every category in full.
// "Harcama yok" stands in for an empty donut. Made for the left panel, 180 pixels wide or more.
class CategoryChart : public ChartPanel
{
    Q_OBJECT

public:
    static constexpr int maximumSlices = 8;

    CategoryChart(Dataset &distribution, const Settings &settings, QWidget *parent = nullptr);

    PieChart *pie() const { return m_pie; }
    QSize sizeHint() const override;

protected:
    bool draw(const Dataset &dataset) override;

private:
    PieChart *m_pie; // owned by View_Grafik
};
