/*
 * Owns one run's three data modules and the context built over them: createModules makes them
 * once, and the destructor removes any main window first, then the context and the modules in
 * reverse order of creation.
 */
#include "Program.h"

#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "ui/AppContext.h"

#include <QWidget>

Program::Program(const Settings &settings)
    : m_settings(settings)
{}

Program::~Program()
{
    // The main window holds references to the modules, so it goes first.
    if (m_context)
        delete m_context->mainWindow();
    // The context goes before the modules it was built over, and the report module before the
    // company module whose card list it holds.
    m_context.reset();
    m_reports.reset();
    m_dm.reset();
    m_registry.reset();
}

void Program::createModules()
{
    // Later calls keep the modules already made.
    if (hasModules())
        return;
    m_registry = std::make_unique<TFrm_DataModule_Firma>();
    m_dm = std::make_unique<TFrm_DataModule>();
    m_reports = std::make_unique<TFrm_DataModule_Rapor>();
    m_reports->setCardList(&m_dm->Tbl_Kredi_Karti);
    m_context = std::make_unique<AppContext>(*m_registry, *m_dm, *m_reports, m_settings);
}
