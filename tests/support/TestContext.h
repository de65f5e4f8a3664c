#pragma once

#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "ui/AppContext.h"

#include <QString>

// The program's three data modules and an application context over them, as the program makes
// them at the login, for tests of windows. The connections start closed: a test points them at
// its databases and opens them.
class TestContext
{
public:
    explicit TestContext(const Settings &settings);
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    // Logs the user of this name in as the login does: Tbl_Kullanicilar stands on their row and
    // the context holds their rights. Fails the test when there is no such user.
    bool logIn(const QString &userName);

    TFrm_DataModule_Firma registry;
    TFrm_DataModule company;
    TFrm_DataModule_Rapor reports;
    AppContext context;
};
