#include "Login.h"

#include "data/ConnectionSettings.h"
#include "data/DataConnection.h"
#include "data/DataFolder.h"
#include "data/PasswordHash.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"

namespace {

const QString companyCode = QStringLiteral("FIRMA_KODU");
const QString userName = QStringLiteral("KULLANICI_ADI");
const QString storedPassword = QStringLiteral("SIFRE");

} // namespace

Login::Login(TFrm_DataModule_Firma &registry)
    : m_registry(registry)
{}

void Login::openRegistry(const QString &dataFolder, const ConnectionSettings &connection)
{
    DataConnection &database = m_registry.IBDatabase;
    database.close();
    database.setParameters(connection.parametersFor(DataFolder(dataFolder).registryDatabase()));
    database.open();
}

QStringList Login::companyCodes()
{
    Dataset &companies = m_registry.Tbl_Firmalar;
    companies.open();
    const int column = companies.fieldIndex(companyCode);
    QStringList codes;
    codes.reserve(companies.recordCount());
    for (int row = 0; row < companies.recordCount(); ++row)
        codes << companies.value(row, column).toString();
    return codes;
}

Login::Result Login::check(const Credentials &typed)
{
    Dataset &users = m_registry.Tbl_Kullanicilar;
    Dataset &companies = m_registry.Tbl_Firmalar;
    users.close();
    users.open();
    companies.close();
    companies.open();

    // Dataset::locate compares texts exactly, the first match wins.
    if (!companies.locate(companyCode, typed.company))
        return Result::NoCompany;
    if (typed.user.isEmpty() || typed.password.isEmpty())
        return Result::MissingInput;
    if (!users.locate(userName, typed.user))
        return Result::WrongUser;
    const QString stored = users.value(storedPassword).toString(); // NULL reads as empty
    if (!PasswordHash::verify(stored, typed.password))
        return Result::WrongPassword;
    if (!PasswordHash::isHash(stored))
        replaceByHash(users.value(QStringLiteral("ID")), stored);
    return Result::Accepted;
}

QString Login::companyStem() const
{
    return m_registry.Tbl_Firmalar.value(QStringLiteral("DATA_YOL")).toString();
}

void Login::openCompany(DataConnection &company, const QString &dataFolder, const QString &stem,
                        const ConnectionSettings &connection)
{
    company.close();
    company.setParameters(connection.parametersFor(DataFolder(dataFolder).companyDatabase(stem)));
    company.open();
}

void Login::replaceByHash(const QVariant &userId, const QString &password)
{
    // Only the plain value just checked is replaced: a password changed meanwhile by another
    // copy of the program stays as that copy stored it.
    // The login does not depend on it: when another copy of the program holds the row (an
    // unsaved change in its users window), the password stays as it is until a later login.
    DataConnection &database = m_registry.IBDatabase;
    try {
        database.connection().execute(
            QStringLiteral("UPDATE KULLANICI SET SIFRE = :HASH WHERE ID = :ID AND SIFRE = :PLAIN"),
            {{QStringLiteral("HASH"), PasswordHash::hash(password)},
             {QStringLiteral("ID"), userId},
             {QStringLiteral("PLAIN"), password}});
        database.commitRetaining();
    } catch (const fb::Error &) {
        database.rollbackRetaining();
        return;
    }

    // The user's row as stored now; the dataset stays on the logged-in user.
    Dataset &users = m_registry.Tbl_Kullanicilar;
    users.close();
    users.open();
    users.locate(QStringLiteral("ID"), userId);
}
