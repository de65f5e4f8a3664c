#include "Login.h"

#include "data/Columns.h"
#include "data/ConnectionSettings.h"
#include "data/DataConnection.h"
#include "data/DataFolder.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString folderSection = QStringLiteral("DB_YOL");
const QString folderKey = QStringLiteral("Veri Tabani Yol");

// What the file system tells about a database file of a local folder that did not open.
enum class FileState
{
    NoFolder,
    NoFile,
    NoAccess,
    Present, // readable and writable: the engine refused it for a reason of its own
};

FileState fileState(const QString &file)
{
    const QFileInfo info(file);
    if (!info.dir().exists())
        return FileState::NoFolder;
    if (!info.exists())
        return FileState::NoFile;
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return FileState::NoAccess;
    return FileState::Present;
}

// "<settings file> dosyasının [DB_YOL] bölümündeki "Veri Tabani Yol" anahtarı", the place the
// data folder comes from; the caller adds the case ending.
QString folderSetting(const Settings &settings)
{
    return QStringLiteral("%1 dosyasının [%2] bölümündeki \"%3\" anahtarı")
        .arg(settings.databaseFile(), folderSection, folderKey);
}

// The sentence for a data folder that is not set at all.
QString noFolderSentence(const Settings &settings)
{
    const QString file = settings.databaseFile();
    if (!QFileInfo::exists(file))
        return QStringLiteral("Veri klasörü okunamadı: ayar dosyası %1 yok; dosyayı oluşturup "
                              "[%2] bölümüne \"%3\" anahtarıyla veri klasörünün yolunu yazın.")
            .arg(file, folderSection, folderKey);
    const Settings::IniFile ini(file);
    if (!ini.readError().isEmpty())
        return QStringLiteral("Veri klasörü okunamadı: ayar dosyası %1 okunamıyor (%2); dosyanın "
                              "izinlerini denetleyin.")
            .arg(file, ini.readError());
    return QStringLiteral("Veri klasörü ayarlanmamış: %1 %2; bu anahtara veri klasörünün yolunu "
                          "yazın.")
        .arg(folderSetting(settings),
             ini.value(folderSection, folderKey) ? QStringLiteral("boş") : QStringLiteral("yok"));
}

QString registrySentence(const DataFolder &folder, const Settings &settings)
{
    const QString database = folder.registryDatabase();
    const QString failed = QStringLiteral("Firma kayıt veri tabanı %1 açılamadı").arg(database);
    const QString setting = folderSetting(settings);
    if (!folder.isLocal())
        return failed + QStringLiteral("; veri tabanı sunucusunun çalıştığını ve bu bilgisayardan "
                                       "erişilebildiğini, %1 dosyasının [BAGLANTI] bölümündeki "
                                       "bağlantı kullanıcısını ve şifresini ve [%2] bölümündeki "
                                       "\"%3\" anahtarını denetleyin.")
                            .arg(settings.databaseFile(), folderSection, folderKey);
    switch (fileState(database)) {
    case FileState::NoFolder:
        return failed + QStringLiteral(": %1 klasörü yok; %2nın veri klasörünü gösterdiğini "
                                       "denetleyin.")
                            .arg(folder.path(), setting);
    case FileState::NoFile:
        return failed + QStringLiteral(": klasörde FIRMA.FDB yok; %1nın veri klasörünü "
                                       "gösterdiğini denetleyin.")
                            .arg(setting);
    case FileState::NoAccess:
        return failed + QStringLiteral(": dosya okunamıyor ya da yazılamıyor; dosyanın "
                                       "izinlerini denetleyin (veri klasörü %1ndan okunur).")
                            .arg(setting);
    case FileState::Present:
        break;
    }
    return failed + QStringLiteral("; dosyanın sağlam bir veri tabanı olduğunu, başka bir "
                                   "programın onu kullanmadığını ve %1nın doğru veri klasörünü "
                                   "gösterdiğini denetleyin.")
                        .arg(setting);
}

QString companySentence(const DataFolder &folder, const Login::ChosenCompany &company,
                        const QString &database)
{
    const QString failed =
        QStringLiteral("%1 kodlu firmanın veri tabanı %2 açılamadı").arg(company.code, database);
    const QString stem =
        QStringLiteral("firma tanımındaki veri dosyası adını (DATA_YOL: %1)").arg(company.stem);
    if (!folder.isLocal())
        return failed + QStringLiteral("; veri tabanı sunucusunun çalıştığını ve bu bilgisayardan "
                                       "erişilebildiğini ve %1 denetleyin.")
                            .arg(stem);
    switch (fileState(database)) {
    case FileState::NoFolder:
    case FileState::NoFile:
        return failed + QStringLiteral(": dosya yok; %1 ve dosyanın %2 veri klasöründe "
                                       "bulunduğunu denetleyin.")
                            .arg(stem, folder.path());
    case FileState::NoAccess:
        return failed + QStringLiteral(": dosya okunamıyor ya da yazılamıyor; dosyanın "
                                       "izinlerini denetleyin.");
    case FileState::Present:
        break;
    }
    return failed + QStringLiteral("; dosyanın sağlam bir firma veri tabanı olduğunu, başka bir "
                                   "programın onu kullanmadığını ve %1 denetleyin.")
                        .arg(stem);
}

// Opens the connection; a failure is explained by `sentence`, made only then (it looks at the
// files), and kept by the connection for its later uses.
template<typename Sentence> void openExplained(DataConnection &database, const Sentence &sentence)
{
    try {
        database.open();
    } catch (fb::Error &error) {
        error.explain(sentence());
        database.keepOpeningFailure(error);
        throw;
    }
}

} // namespace

Login::Login(TFrm_DataModule_Firma &registry)
    : m_registry(registry)
{}

void Login::openRegistry(const QString &dataFolder, const Settings &settings)
{
    DataConnection &database = m_registry.IBDatabase;
    database.close();
    if (dataFolder.isEmpty()) {
        database.setParameters({});
        const fb::Error error(noFolderSentence(settings));
        database.keepOpeningFailure(error);
        throw error;
    }
    const DataFolder folder(dataFolder);
    database.setParameters(settings.connection().parametersFor(folder.registryDatabase()));
    openExplained(database, [&] { return registrySentence(folder, settings); });
}

QStringList Login::companyCodes()
{
    Dataset &companies = m_registry.Tbl_Firmalar;
    companies.open();
    const int column = companies.fieldIndex(Column::FirmaKodu);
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
    if (!companies.locate(Column::FirmaKodu, typed.company))
        return Result::NoCompany;
    if (typed.user.isEmpty() || typed.password.isEmpty())
        return Result::MissingInput;
    if (!users.locate(Column::KullaniciAdi, typed.user))
        return Result::WrongUser;
    const QString stored = users.value(Column::Sifre).toString(); // NULL reads as empty
    if (!PasswordHash::verify(stored, typed.password))
        return Result::WrongPassword;
    if (!PasswordHash::isHash(stored))
        replaceByHash(users.value(Column::Id), stored);
    return Result::Accepted;
}

Login::ChosenCompany Login::chosenCompany() const
{
    const Dataset &companies = m_registry.Tbl_Firmalar;
    return {companies.value(Column::FirmaKodu).toString(),
            companies.value(Column::DataYol).toString(),
            companies.value(Column::Unvani).toString()};
}

void Login::openCompany(DataConnection &company, const QString &dataFolder,
                        const ChosenCompany &chosen, const ConnectionSettings &connection)
{
    company.close();
    const DataFolder folder(dataFolder);
    const QString database = folder.companyDatabase(chosen.stem);
    company.setParameters(connection.parametersFor(database));
    openExplained(company, [&] { return companySentence(folder, chosen, database); });
    // A company made by an earlier version gains the indexes its all-cards lists read their
    // order from. Without them those lists are still right, only slow to open; when another
    // user holds the tables the next opening tries again.
    try {
        Schema::addMissingIndexes(company.connection());
    } catch (const fb::Error &) {
        company.rollbackRetaining();
    }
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
    users.locate(Column::Id, userId);
}
