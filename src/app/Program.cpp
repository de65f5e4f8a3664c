#include "Program.h"

#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "main/TFRMANAFORM.h"
#include "reports/TFrm_DataModule_Rapor.h"

Program::Program(const Settings &settings)
    : m_settings(settings)
{}

Program::~Program()
{
    // The main window holds references to the modules, so it goes first.
    delete TFRMANAFORM::instance();
    m_reports.reset();
    m_dm.reset();
    m_registry.reset();
}

void Program::createModules()
{
    if (hasModules())
        return;
    m_registry = std::make_unique<TFrm_DataModule_Firma>();
    m_dm = std::make_unique<TFrm_DataModule>();
    m_reports = std::make_unique<TFrm_DataModule_Rapor>();
    m_reports->setCardList(&m_dm->Tbl_Kredi_Karti);
}
