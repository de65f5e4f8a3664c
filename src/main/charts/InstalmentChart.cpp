/*
 * Builds the month bar chart over the yearly instalment dataset. The constructor gives the bars
 * twelve month categories, each short name being the first three letters of the full one. It then
 * hands the chart to the panel and draws once. draw() first checks that the dataset is open and
 * has the card column and all twelve month columns. It then makes one series per row, each month
 * holding the amount and its formatted text, and reports nothing to draw when every amount is
 * zero.
 */
#include "InstalmentChart.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/Formats.h"
#include "ui/DisplayFormat.h"
#include "ui/charts/BarChart.h"

#include <algorithm>
#include <array>

namespace {

constexpr int monthCount = 12;

QString monthColumn(int month)
{
    return QStringLiteral("AY%1").arg(month);
}

} // namespace

InstalmentChart::InstalmentChart(Dataset &yearly, const Settings &settings, QWidget *parent)
    : ChartPanel(yearly, settings, ChartSettings::Chart::Instalment,
                 QStringLiteral("Aylık Taksitler"), QStringLiteral("Taksit yok"), parent)
    , m_bars(new BarChart)
{
    QStringList shortNames;
    // "Ocak" gives "Oca" and "Aralık" gives "Ara".
    for (const QString &name : monthNames())
        shortNames.append(name.left(3));
    m_bars->setCategories(shortNames, monthNames());
    setChart(m_bars);
    redraw();
}

const QStringList &InstalmentChart::monthNames()
{
    // Built on the first call and shared by every later call, so the constructor and any caller
    // see the same list.
    static const QStringList names = [] {
        QStringList months;
        for (int month = 1; month <= monthCount; ++month)
            months << Formats::monthName(month);
        return months;
    }();
    return names;
}

bool InstalmentChart::draw(const Dataset &dataset)
{
    QList<ChartSeries> cards;
    const int cardColumn = dataset.fieldIndex(Column::KartAciklama);
    std::array<int, monthCount> monthColumns{};
    for (int month = 1; month <= monthCount; ++month)
        monthColumns[size_t(month - 1)] = dataset.fieldIndex(monthColumn(month));
    // fieldIndex yields -1 for a missing column. One absent month column, as when Tbl_Rapor holds
    // another list, makes yearly false, and no row is read.
    const bool yearly =
        dataset.isOpen() && cardColumn >= 0 &&
        std::find(monthColumns.begin(), monthColumns.end(), -1) == monthColumns.end();

    bool anyAmount = false;
    static const DisplayFormat amountFormat(QStringLiteral(",0.00"));
    for (int row = 0; yearly && row < dataset.recordCount(); ++row) {
        ChartSeries card{dataset.value(row, cardColumn).toString(), {}, {}};
        for (const int column : monthColumns) {
            const QVariant amount = dataset.value(row, column);
            card.amounts.append({amount.toDouble(), amountFormat.format(amount)});
            anyAmount = anyAmount || card.amounts.last().value != 0;
        }
        cards.append(card);
    }
    // Rows of zeros only, e.g. three cards owing nothing that year, clear the series so the empty
    // text shows instead of flat bars.
    if (!anyAmount)
        cards.clear();
    m_bars->setSeries(cards);
    return anyAmount;
}
