#pragma once

class Settings;

// Whether each chart of the main window is shown, remembered in Acilis.ini under section GRAFIK:
// KATEGORI for the category donut, TAKSIT for the yearly instalment bars, "True" or "False".
// A chart is shown until the user hides it: a missing key reads as shown.
class ChartSettings
{
public:
    enum class Chart
    {
        Category,
        Instalment
    };

    static bool isVisible(const Settings &settings, Chart chart);
    // Throws fb::Error when Acilis.ini cannot be read or written.
    static void setVisible(const Settings &settings, Chart chart, bool visible);
};
