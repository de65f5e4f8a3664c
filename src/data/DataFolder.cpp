#include "DataFolder.h"

#include "ConnectionSettings.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString registryFile = QStringLiteral("FIRMA.FDB");
const QString templateFile = QStringLiteral("Bos_Data/DATA.FDB");
const QString extension = QStringLiteral(".FDB");

} // namespace

DataFolder::DataFolder(const QString &path)
    : m_path(path)
{}

bool DataFolder::isLocal() const
{
    static const QRegularExpression serverPrefix(QStringLiteral("^[^/\\\\:]{2,}:"));
    return !serverPrefix.match(m_path).hasMatch();
}

QString DataFolder::registryDatabase() const
{
    return m_path + QLatin1Char('/') + registryFile;
}

QString DataFolder::templateDatabase() const
{
    return m_path + QLatin1Char('/') + templateFile;
}

QString DataFolder::companyDatabase(const QString &stem) const
{
    const QString fileName = stem + extension;
    if (isLocal() && !QFileInfo::exists(m_path + QLatin1Char('/') + fileName)) {
        const QStringList matches = QDir(m_path).entryList(QDir::Files);
        for (const QString &entry : matches)
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
                return m_path + QLatin1Char('/') + entry;
    }
    return m_path + QLatin1Char('/') + fileName;
}

QString DataFolder::companyStem(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy_HH_mm_ss"));
}

QString DataFolder::freeStem(const QDateTime &moment) const
{
    const QString base = companyStem(moment);
    QString stem = base;
    for (int suffix = 2; QFileInfo::exists(companyDatabase(stem)); ++suffix)
        stem = base + QStringLiteral("_%1").arg(suffix);
    return stem;
}

QString DataFolder::copyTemplate(const QDateTime &moment) const
{
    QFile source(templateDatabase());
    // Another copy of the program may take the free name between the look and the copy: the
    // copy then fails on the existing file (QFile::copy never overwrites), and the next free
    // name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString stem = freeStem(moment);
        if (source.copy(m_path + QLatin1Char('/') + stem + extension))
            return stem;
        if (!source.exists() || !QFileInfo::exists(companyDatabase(stem)))
            break;
    }
    throw fb::Error(QStringLiteral("Boş veri tabanı kopyalanamadı (%1): %2")
                        .arg(templateDatabase(), source.errorString()));
}

QList<DataFolder::Company> DataFolder::companies(const ConnectionSettings &connection) const
{
    if (isLocal() && !QFileInfo::exists(registryDatabase()))
        throw fb::Error(QStringLiteral("Veri klasöründe FIRMA.FDB bulunamadı: %1").arg(m_path));
    fb::Connection registry;
    registry.open(connection.parametersFor(registryDatabase()));
    fb::Statement select(registry, QStringLiteral("SELECT ID, FIRMA_KODU, UNVANI, DATA_YOL "
                                                  "FROM FIRMA_TANIM ORDER BY ID"));
    select.execute();
    QList<Company> result;
    while (select.next())
        result.append({select.value(0).toLongLong(), select.value(1).toString(),
                       select.value(2).toString(), select.value(3).toString()});
    return result;
}

void DataFolder::create(const QString &path, const FirstCompany &company,
                        const ConnectionSettings &connection)
{
    const DataFolder folder(QDir(path).absolutePath());
    if (QFileInfo::exists(folder.registryDatabase()) ||
        QFileInfo::exists(folder.templateDatabase()))
        throw fb::Error(QStringLiteral("%1 zaten bir veri klasörü; üzerine yazılmaz.").arg(path));
    if (!QDir().mkpath(folder.path() + QStringLiteral("/Bos_Data")))
        throw fb::Error(QStringLiteral("Klasör oluşturulamadı: %1").arg(folder.path()));

    QStringList created;
    try {
        {
            fb::Connection templateDb;
            created << folder.templateDatabase();
            Schema::createDatabase(templateDb, connection.parametersFor(folder.templateDatabase()),
                                   Schema::Kind::Company);
        }
        fb::Connection registry;
        created << folder.registryDatabase();
        Schema::createDatabase(registry, connection.parametersFor(folder.registryDatabase()),
                               Schema::Kind::Registry);

        const QString stem = folder.copyTemplate(QDateTime::currentDateTime());
        created << folder.companyDatabase(stem);

        registry.execute(
            QStringLiteral("INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                           "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVAN, :YOL)"),
            {{QStringLiteral("KOD"), company.code},
             {QStringLiteral("UNVAN"), company.title},
             {QStringLiteral("YOL"), stem}});
        const QString yes = QStringLiteral("True");
        registry.execute(
            QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, "
                           "INCELE, YONETICI, YAZDIR, GONDERIM) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, "
                           "1), :AD, :SIFRE, :E, :E, :E, :E, :E, :E, :E)"),
            {{QStringLiteral("AD"), company.userName},
             {QStringLiteral("SIFRE"), PasswordHash::hash(company.password)},
             {QStringLiteral("E"), yes}});
        registry.commitRetaining();
        registry.close();
    } catch (...) {
        for (const QString &file : created)
            QFile::remove(file);
        QDir(folder.path()).rmdir(QStringLiteral("Bos_Data"));
        throw;
    }
}
