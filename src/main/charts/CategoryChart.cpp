#include "CategoryChart.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "ui/DisplayFormat.h"
#include "ui/charts/PieChart.h"

#include <algorithm>

namespace {

// The categories with a positive sum, largest first (equal sums in the dataset's order), the
// ones past the last slice but one summed as "Diğer". Each category's amount reads as the
// dataset holds it; the sum of "Diğer" is added up here.
QList<ChartItem> slicesOf(const Dataset &dataset)
{
    QList<ChartItem> categories;
    const int nameColumn = dataset.fieldIndex(Column::Nevi);
    const int amountColumn = dataset.fieldIndex(Column::Dagilim);
    if (!dataset.isOpen() || nameColumn < 0 || amountColumn < 0)
        return categories;
    static const DisplayFormat amountFormat(QStringLiteral(",0.00"));
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const QVariant amount = dataset.value(row, amountColumn);
        const double value = amount.toDouble();
        if (!(value > 0))
            continue;
        const QString name = dataset.value(row, nameColumn).toString();
        categories.append({name.isEmpty() ? QStringLiteral("(Boş)") : name,
                           {value, amountFormat.format(amount)},
                           {}});
    }
    std::stable_sort(
        categories.begin(), categories.end(),
        [](const ChartItem &a, const ChartItem &b) { return a.amount.value > b.amount.value; });
    if (categories.size() > CategoryChart::maximumSlices) {
        ChartItem other{QStringLiteral("Diğer"), {}, ChartPalette::rest()};
        for (auto it = categories.begin() + CategoryChart::maximumSlices - 1;
             it != categories.end(); ++it)
            other.amount.value += it->amount.value;
        categories.resize(CategoryChart::maximumSlices - 1);
        categories.append(other);
    }
    return categories;
}

} // namespace

CategoryChart::CategoryChart(Dataset &distribution, const Settings &settings, QWidget *parent)
    : ChartPanel(distribution, settings, ChartSettings::Chart::Category,
                 QStringLiteral("Harcama Dağılımı"), QStringLiteral("Harcama yok"), parent)
    , m_pie(new PieChart)
{
    m_pie->setHoleRatio(0.45);
    setChart(m_pie);
    redraw();
}

QSize CategoryChart::sizeHint() const
{
    return {220, 260};
}

bool CategoryChart::draw(const Dataset &dataset)
{
    m_pie->setItems(slicesOf(dataset));
    return !m_pie->items().isEmpty();
}
