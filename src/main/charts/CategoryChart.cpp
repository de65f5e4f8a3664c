#include "CategoryChart.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "ui/DisplayFormat.h"

#include <QChart>
#include <QLegend>
#include <QPieLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>
#include <vector>

namespace {

struct Category
{
    QString name;
    double amount = 0;
    bool others = false; // "Diğer": the categories past the last slice but one
};

// The categories with a positive sum, largest first (equal sums in the dataset's order), the
// ones past the last slice but one summed as "Diğer".
std::vector<Category> slicesOf(const Dataset &dataset)
{
    std::vector<Category> categories;
    const int nameColumn = dataset.fieldIndex(Column::Nevi);
    const int amountColumn = dataset.fieldIndex(Column::Dagilim);
    if (!dataset.isOpen() || nameColumn < 0 || amountColumn < 0)
        return categories;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const double amount = dataset.value(row, amountColumn).toDouble();
        if (!(amount > 0))
            continue;
        const QString name = dataset.value(row, nameColumn).toString();
        categories.push_back({name.isEmpty() ? QStringLiteral("(Boş)") : name, amount});
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Category &a, const Category &b) { return a.amount > b.amount; });
    if (int(categories.size()) > CategoryChart::maximumSlices) {
        Category other{QStringLiteral("Diğer"), 0, true};
        for (auto it = categories.begin() + CategoryChart::maximumSlices - 1;
             it != categories.end(); ++it)
            other.amount += it->amount;
        categories.resize(CategoryChart::maximumSlices - 1);
        categories.push_back(other);
    }
    return categories;
}

} // namespace

CategoryChart::CategoryChart(Dataset &distribution, const Settings &settings, QWidget *parent)
    : ChartPanel(distribution, settings, ChartSettings::Chart::Category,
                 QStringLiteral("Harcama Dağılımı"), QStringLiteral("Harcama yok"), parent)
    , m_series(new QPieSeries)
{
    m_series->setHoleSize(0.45);
    m_series->setPieSize(0.9);
    chart()->addSeries(m_series);
    QLegend *legend = chart()->legend();
    legend->setAlignment(Qt::AlignRight);
    QFont small = legend->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    legend->setFont(small);
    connect(m_series, &QPieSeries::hovered, this, [this](QPieSlice *slice, bool over) {
        slice->setExploded(over);
        showToolTip(over ? slice->label() : QString());
    });
    redraw();
}

QSize CategoryChart::sizeHint() const
{
    return {220, 260};
}

bool CategoryChart::draw(const Dataset &dataset)
{
    m_series->clear();
    const std::vector<Category> categories = slicesOf(dataset);
    if (categories.empty())
        return false;

    double total = 0;
    for (const Category &category : categories)
        total += category.amount;
    static const DisplayFormat amountFormat(QStringLiteral(",0.00"));
    static const DisplayFormat shareFormat(QStringLiteral("0.0"));
    for (size_t i = 0; i < categories.size(); ++i) {
        const Category &category = categories[i];
        // A share is written as Turkish writes it, the sign first: "%12,3".
        const QString label = category.name + QStringLiteral(": ") +
                              amountFormat.format(category.amount) + QStringLiteral(" (%") +
                              shareFormat.format(category.amount / total * 100) + QLatin1Char(')');
        QPieSlice *slice = m_series->append(label, category.amount);
        slice->setColor(category.others ? otherColour() : colour(int(i)));
        slice->setBorderColor(Qt::white);
        slice->setExplodeDistanceFactor(0.06);
    }
    // The legend names the categories; the amounts and shares are in the tooltips.
    const QList<QLegendMarker *> markers = chart()->legend()->markers(m_series);
    for (int i = 0; i < markers.size() && i < int(categories.size()); ++i)
        markers[i]->setLabel(categories[size_t(i)].name);
    return true;
}
