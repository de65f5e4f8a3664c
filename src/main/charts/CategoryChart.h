#pragma once

#include "ChartPanel.h"

class QPieSeries;

// The selected card's spending by category as a donut, over the category distribution of the
// main window (columns NEVI and DAGILIM, Tbl_Kart_Dagilim): a slice per category in descending
// order of amount, those past the seventh together as "Diğer". A category whose sum is zero or
// less (cancellations outweighing spendings) is left out and its amount counts in no share.
// Each slice's label, shown as its tooltip, reads "GIDA: 1.234,50 (%12,3)"; the legend names the
// categories. "Harcama yok" stands in for an empty donut. Made for the left panel, 180 to 250
// pixels wide.
class CategoryChart : public ChartPanel
{
    Q_OBJECT

public:
    static constexpr int maximumSlices = 8;

    CategoryChart(Dataset &distribution, const Settings &settings, QWidget *parent = nullptr);

    QPieSeries *series() const { return m_series; }
    QSize sizeHint() const override;

protected:
    bool draw(const Dataset &dataset) override;

private:
    QPieSeries *m_series; // owned by the chart
};
