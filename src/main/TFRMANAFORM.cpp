#include "TFRMANAFORM.h"

#include "TFrm_Acilis_Uyari.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"

#include <QApplication>

namespace {
QPointer<TFRMANAFORM> mainWindow;
QString warningFlag;
} // namespace

TFRMANAFORM::TFRMANAFORM(TFrm_DataModule_Firma &registry, TFrm_DataModule &dm, TFrm_DataModule_Rapor &reports,
                         const Settings &settings, QWidget *parent)
    : QMainWindow(parent), m_registry(registry), m_dm(dm), m_reports(reports), m_settings(settings)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tarnel Pelvora 1.0.3.3"));
    if (const std::optional<bool> flag = m_settings.readStartupWarnings())
        warningFlag = *flag ? QStringLiteral("True") : QStringLiteral("False");
    mainWindow = this;
}

TFRMANAFORM::~TFRMANAFORM() = default;

TFRMANAFORM *TFRMANAFORM::startUp(TFrm_DataModule_Firma &registry, TFrm_DataModule &dm,
                                  TFrm_DataModule_Rapor &reports, const Settings &settings)
{
    auto *window = new TFRMANAFORM(registry, dm, reports, settings);
    window->show();
    if (warningFlag == QLatin1String("True"))
        TFrm_Acilis_Uyari::execute(dm, settings, window);
    return window;
}

TFRMANAFORM *TFRMANAFORM::instance() { return mainWindow; }
const QString &TFRMANAFORM::startupWarningFlag() { return warningFlag; }
QDate TFRMANAFORM::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
void TFRMANAFORM::programdanCikis() {}
void TFRMANAFORM::selectedCardChanged() {}
void TFRMANAFORM::showEvent(QShowEvent *event) { QMainWindow::showEvent(event); }
