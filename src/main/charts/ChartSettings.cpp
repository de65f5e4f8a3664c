/*
 * Maps each chart to its own key under the GRAFIK section and reads or writes that key's startup
 * switch through Settings.
 */
#include "ChartSettings.h"

#include "data/Settings.h"

#include <QString>

namespace {

const QString section = QStringLiteral("GRAFIK");

QString keyOf(ChartSettings::Chart chart)
{
    switch (chart) {
    case ChartSettings::Chart::Category:
        return QStringLiteral("KATEGORI");
    case ChartSettings::Chart::Instalment:
        return QStringLiteral("TAKSIT");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

bool ChartSettings::isVisible(const Settings &settings, Chart chart)
{
    // value_or(true) means a key that was never written, as on a first start, leaves the chart
    // shown.
    return settings.readStartupSwitch(section, keyOf(chart)).value_or(true);
}

void ChartSettings::setVisible(const Settings &settings, Chart chart, bool visible)
{
    settings.writeStartupSwitch(section, keyOf(chart), visible);
}
