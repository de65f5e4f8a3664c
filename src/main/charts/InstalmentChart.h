#pragma once

#include "ChartPanel.h"

#include <QStringList>

class BarChart;

// A year's instalments by month and card as stacked bars, over the rows of the yearly
// instalment view (KART_ACIKLAMA and AY1 to AY12 of SP_TAKSIT_AYLIK, read into Tbl_Rapor): one
// series per card, named in the legend by its description, the months "Oca" to "Ara" along
// the bottom, amounts up the side in the program's number format ("1.500") and each month's total
// above its bars. A bar's tooltip names the card, the month and the amount ("1.234,50").
// Tbl_Rapor also holds the rows of other lists; while its columns are not the yearly ones, or no
// card owes an instalment that year, "Taksit yok" stands in for the chart.
class InstalmentChart : public ChartPanel
{
    Q_OBJECT

public:
    InstalmentChart(Dataset &yearly, const Settings &settings, QWidget *parent = nullptr);

    BarChart *bars() const { return m_bars; }

    // "Ocak" to "Aralık".
    static const QStringList &monthNames();

protected:
    bool draw(const Dataset &dataset) override;

private:
    BarChart *m_bars; // owned by View_Grafik
};
