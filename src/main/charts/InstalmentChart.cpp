#include "InstalmentChart.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/Formats.h"
#include "ui/DisplayFormat.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QStackedBarSeries>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int monthCount = 12;

QString monthColumn(int month)
{
    return QStringLiteral("AY%1").arg(month);
}

// The tick step for a range: 1, 2 or 5 times a power of ten, about five steps over the range.
double tickStep(double range)
{
    const double rough = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

} // namespace

InstalmentChart::InstalmentChart(Dataset &yearly, const Settings &settings, QWidget *parent)
    : ChartPanel(yearly, settings, ChartSettings::Chart::Instalment,
                 QStringLiteral("Aylık Taksitler"), QStringLiteral("Taksit yok"), parent)
    , m_series(new QStackedBarSeries)
    , m_months(new QBarCategoryAxis)
{
    chart()->addSeries(m_series);
    QStringList shortNames;
    for (const QString &name : monthNames())
        shortNames.append(name.left(3));
    m_months->append(shortNames);
    chart()->addAxis(m_months, Qt::AlignBottom);
    m_series->attachAxis(m_months);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    connect(m_series, &QStackedBarSeries::hovered, this,
            [this](bool over, int month, QBarSet *set) {
                static const DisplayFormat amountFormat(QStringLiteral(",0.00"));
                showToolTip(over ? set->label() + QLatin1Char('\n') + monthNames().at(month) +
                                       QStringLiteral(": ") + amountFormat.format(set->at(month))
                                 : QString());
            });
    redraw();
}

const QStringList &InstalmentChart::monthNames()
{
    static const QStringList names = [] {
        QStringList months;
        for (int month = 1; month <= 12; ++month)
            months << Formats::monthName(month);
        return months;
    }();
    return names;
}

bool InstalmentChart::draw(const Dataset &dataset)
{
    m_series->clear();
    if (!dataset.isOpen())
        return false;
    const int cardColumn = dataset.fieldIndex(Column::KartAciklama);
    std::array<int, monthCount> monthColumns{};
    for (int month = 1; month <= monthCount; ++month)
        monthColumns[size_t(month - 1)] = dataset.fieldIndex(monthColumn(month));
    if (cardColumn < 0 ||
        std::find(monthColumns.begin(), monthColumns.end(), -1) != monthColumns.end())
        return false;

    // The stacks grow upwards from their positive amounts and downwards from their negative
    // ones (a cancelled instalment), so the axis spans the largest of each.
    std::array<double, monthCount> above{};
    std::array<double, monthCount> below{};
    bool anyAmount = false;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        auto *set = new QBarSet(dataset.value(row, cardColumn).toString());
        for (int month = 0; month < monthCount; ++month) {
            const double amount = dataset.value(row, monthColumns[size_t(month)]).toDouble();
            set->append(amount);
            (amount >= 0 ? above : below)[size_t(month)] += amount;
            anyAmount = anyAmount || amount != 0;
        }
        set->setColor(colour(row));
        set->setBorderColor(colour(row));
        m_series->append(set);
    }
    if (!anyAmount) {
        m_series->clear();
        return false;
    }
    setAmountRange(*std::min_element(below.begin(), below.end()),
                   *std::max_element(above.begin(), above.end()));
    return true;
}

void InstalmentChart::setAmountRange(double low, double high)
{
    // Qt's value axis writes numbers with printf patterns; our own axis labels each tick with
    // the program's number format.
    if (m_amounts) {
        m_series->detachAxis(m_amounts);
        chart()->removeAxis(m_amounts);
        delete m_amounts;
    }
    const double step = tickStep(high - low);
    const double first = std::floor(low / step) * step;
    const double last = std::ceil(high / step) * step;
    const DisplayFormat format(step < 1 ? QStringLiteral(",0.00") : QStringLiteral(",0"));

    m_amounts = new QCategoryAxis;
    m_amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_amounts->setStartValue(first);
    // The first category is empty, only to put a label at the foot of the axis.
    const int ticks = int(std::lround((last - first) / step));
    for (int tick = 0; tick <= ticks; ++tick) {
        const double value = first + tick * step;
        m_amounts->append(format.format(std::abs(value) < step / 2 ? 0.0 : value), value);
    }
    m_amounts->setRange(first, last);
    chart()->addAxis(m_amounts, Qt::AlignLeft);
    m_series->attachAxis(m_amounts);
}
