#pragma once

#include "data/Rights.h"
#include "data/Settings.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class TFrm_DataModule;
class TFrm_DataModule_Firma;
class TFrm_DataModule_Rapor;

// What every window of a logged-in run works with, handed to each window when it is made: the
// three data modules, the settings folder, the logged-in user as a value, the main window and
// the date the program counts from. The program creates one when it creates the modules and
// keeps it to its end; windows hold a reference and never reach for globals.
class AppContext
{
public:
    // The modules must outlive the context.
    AppContext(TFrm_DataModule_Firma &registry, TFrm_DataModule &company,
               TFrm_DataModule_Rapor &reports, const Settings &settings);
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    TFrm_DataModule_Firma &registry() const { return m_registry; }
    TFrm_DataModule &company() const { return m_company; }
    TFrm_DataModule_Rapor &reports() const { return m_reports; }
    const Settings &settings() const { return m_settings; }

    // The logged-in user; nobody before the login. Every rights check reads it.
    const User &user() const { return m_user; }
    void setUser(const User &user) { m_user = user; }
    // Reads the logged-in user's row again (Tbl_Kullanicilar, kept on that user) and takes its
    // rights, so that a right changed in the users window applies from the next check. A user
    // whose row is gone keeps no rights, and the dataset is left closed rather than on someone
    // else's row.
    void reloadUser();

    // The company the login opened: its code and title, as the main window's title names them.
    struct OpenCompany
    {
        QString code;
        QString title;
    };
    const OpenCompany &openCompany() const { return m_openCompany; }
    void setOpenCompany(const OpenCompany &company) { m_openCompany = company; }

    // The main window while it lives; null before the login and after it is closed.
    QWidget *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    // The date the program's periods and date lines count from: today, unless a test fixes it.
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
    void setToday(const QDate &today) { m_today = today; }

private:
    TFrm_DataModule_Firma &m_registry;
    TFrm_DataModule &m_company;
    TFrm_DataModule_Rapor &m_reports;
    Settings m_settings;
    User m_user;
    OpenCompany m_openCompany;
    QPointer<QWidget> m_mainWindow;
    QDate m_today;
};
