/*
 * Builds the three modules and the context over them, gives the reports module the company's card
 * table, and logs a user in from a freshly reopened users table.
 */
#include "TestContext.h"

#include "data/Columns.h"

#include <QTest>

TestContext::TestContext(const Settings &settings)
    : context(registry, company, reports, settings)
{
    reports.setCardList(&company.Tbl_Kredi_Karti);
}

bool TestContext::logIn(const QString &userName)
{
    Dataset &users = registry.Tbl_Kullanicilar;
    users.close();
    users.open();
    if (!users.locate(Column::KullaniciAdi, userName)) {
        QTest::qFail(qPrintable(QStringLiteral("no user %1").arg(userName)), __FILE__, __LINE__);
        return false;
    }
    context.setUser(User::fromCurrentRow(users));
    return true;
}
