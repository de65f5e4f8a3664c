#pragma once

#include "data/Settings.h"

#include <QString>
#include <memory>

class AppContext;
class TFrm_DataModule;
class TFrm_DataModule_Firma;
class TFrm_DataModule_Rapor;

// What one run of the program keeps from the login to its end: the settings folder, the data
// folder read when the login window is shown, the three data modules and the application
// context every window is handed. Destroying the holder destroys a main window still alive and
// then the modules, whose connections commit pending work as they close.
class Program
{
public:
    explicit Program(const Settings &settings = Settings());
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    const Settings &settings() const { return m_settings; }

    // The value of Db_Ayar.ini's data folder key as read by the login window; empty before.
    const QString &dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Creates the registry module, then the company module, then the report module linked to
    // the company module's card list, and the context over them. Only the first call creates
    // them.
    void createModules();
    bool hasModules() const { return m_registry != nullptr; }
    // Valid after createModules().
    TFrm_DataModule_Firma &registry() { return *m_registry; }
    TFrm_DataModule &dm() { return *m_dm; }
    TFrm_DataModule_Rapor &reports() { return *m_reports; }
    AppContext &context() { return *m_context; }

private:
    Settings m_settings;
    QString m_dataFolder;
    // Destroyed in reverse order: the report module before the company module it links to.
    std::unique_ptr<TFrm_DataModule_Firma> m_registry;
    std::unique_ptr<TFrm_DataModule> m_dm;
    std::unique_ptr<TFrm_DataModule_Rapor> m_reports;
    std::unique_ptr<AppContext> m_context;
};
