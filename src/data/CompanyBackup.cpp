/*
 * Backs up a company's database to a file and restores such a file as a new company. Backup
 * streams the engine's backup into a QSaveFile, so the target changes only when commit succeeds.
 * Restore checks the new code and title, picks a database name not yet taken, and restores into
 * it. It then checks that the result holds every user table of the template database and registers
 * it in FIRMA_TANIM. Once the restore has started, any failure drops the new database before the
 * error is rethrown.
 */
#include "CompanyBackup.h"

#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Services.h"
#include "fb/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// Column lengths of FIRMA_TANIM, in characters.
constexpr qsizetype codeLength = 50;
constexpr qsizetype titleLength = 250;

// Names of all non-system tables (a NULL system flag counts as user). They are trimmed because
// RDB$RELATION_NAME comes back padded with spaces.
QSet<QString> userTables(const fb::ConnectionParameters &parameters)
{
    fb::Connection database;
    database.open(parameters);
    fb::Statement select(database,
                         QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    select.execute();
    QSet<QString> tables;
    while (select.next())
        tables.insert(select.value(0).toString());
    return tables;
}

} // namespace

CompanyBackup::CompanyBackup(const DataFolder &folder, const ConnectionSettings &connection)
    : m_folder(folder)
    , m_connection(connection)
{}

QString CompanyBackup::defaultFileName(const QString &code, const QDateTime &moment)
{
    // The name is the code, an underscore, the date as year-month-day, an underscore, hour and
    // minute with no separator, then ".fbk".
    return code + QLatin1Char('_') + moment.toString(QStringLiteral("yyyy-MM-dd_HHmm")) +
           QStringLiteral(".fbk");
}

void CompanyBackup::backup(const DataFolder::Company &company, const QString &file,
                           const Progress &progress) const
{
    // A blank stem is refused before the output file is opened, so the existing backup file is
    // left untouched.
    if (company.stem.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("'%1' kodlu firmanın veri tabanı adı boş; yedeklenecek "
                                       "veri tabanı yok.")
                            .arg(company.code));
    // The file is replaced only by a complete backup: a failure leaves the old one, or none.
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly))
        throw fb::Error(
            QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(file, output.errorString()));
    try {
        fb::Services::backup(m_connection.parametersFor(m_folder.companyDatabase(company.stem)),
                             output, [&progress](qint64 bytes) {
                                 if (progress)
                                     progress(bytes, 0);
                             });
    } catch (fb::Error &error) {
        // Cancelling discards the temporary file so the previous backup survives. explain adds the
        // company to the message, and the bare throw keeps the original error object.
        output.cancelWriting();
        error.explain(QStringLiteral("'%1' firmasının yedeği alınamadı.").arg(company.code));
        throw;
    }
    // Committing can still fail after a complete backup; that is reported like an open failure.
    if (!output.commit())
        throw fb::Error(
            QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(file, output.errorString()));
}

std::optional<QString> CompanyBackup::newCompanyRefusal(const QString &code,
                                                        const QString &title) const
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("Firma Kodu boş bırakılamaz");
    // Lengths are counted in code points, so a character outside the BMP counts once rather than
    // as two UTF-16 units.
    if (code.toUcs4().size() > codeLength)
        return QStringLiteral("Firma Kodu en çok %1 karakter olabilir.").arg(codeLength);
    if (title.toUcs4().size() > titleLength)
        return QStringLiteral("Firma Ünvanı en çok %1 karakter olabilir.").arg(titleLength);
    // The duplicate test compares codes exactly, with case and surrounding spaces significant.
    for (const DataFolder::Company &company : m_folder.companies(m_connection))
        if (company.code == code)
            return QStringLiteral("'%1' kodlu bir firma zaten var. Geri yüklenen firmaya başka bir "
                                  "kod verin.")
                .arg(code);
    return std::nullopt;
}

void CompanyBackup::checkNewCompany(const QString &code, const QString &title) const
{
    if (const std::optional<QString> refusal = newCompanyRefusal(code, title))
        throw fb::Error(*refusal);
}

// The stem of `moment`, with "_2", "_3", ... appended while a database of that name exists. On
// a server a name is taken when the database opens. The engine never restores over an existing
// file either, so a name taken in between fails rather than replaces.
QString CompanyBackup::freeStem(const QDateTime &moment) const
{
    // For a server, a successful open means the name is taken, and any open error counts as free.
    // Example: if the base and base_2 both open, base_3 is returned.
    if (m_folder.isLocal())
        return m_folder.freeStem(moment);
    const QString base = DataFolder::companyStem(moment);
    QString stem = base;
    for (int suffix = 2;; ++suffix) {
        try {
            fb::Connection existing;
            existing.open(m_connection.parametersFor(m_folder.companyDatabase(stem)));
        } catch (const fb::Error &) {
            return stem;
        }
        stem = base + QStringLiteral("_%1").arg(suffix);
    }
}

void CompanyBackup::checkCompanyTables(const QString &database) const
{
    const QSet<QString> restored = userTables(m_connection.parametersFor(database));
    const QSet<QString> company =
        userTables(m_connection.parametersFor(m_folder.templateDatabase()));
    // The restored database must include every template table; extra tables are allowed.
    if (!restored.contains(company))
        throw fb::Error(QStringLiteral("Seçilen dosya bir firma veri tabanının yedeği değil; "
                                       "geri yüklenmedi."));
}

DataFolder::Company CompanyBackup::restore(const QString &file, const QString &code,
                                           const QString &title, const QDateTime &moment,
                                           const Progress &progress) const
{
    checkNewCompany(code, title);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw fb::Error(
            QStringLiteral("Yedek dosyası açılamadı: %1 (%2)").arg(file, input.errorString()));
    // The file size becomes the total for restore progress, against which the byte counts are
    // reported.
    const qint64 total = input.size();

    // The name is chosen only after the file has opened, so an unreadable file claims no name.
    const QString stem = freeStem(moment);
    const QString database = m_folder.companyDatabase(stem);
    const fb::ConnectionParameters parameters = m_connection.parametersFor(database);
    try {
        fb::Services::restore(input, parameters, [&progress, total](qint64 bytes) {
            if (progress)
                progress(bytes, total);
        });
    } catch (fb::Error &error) {
        // What the engine made before it met the fault is removed: the name was free a moment
        // ago, so nothing else is.
        fb::Services::dropDatabase(parameters);
        error.explain(QStringLiteral("Yedek geri yüklenemedi: dosya bozuk, eksik ya da bir veri "
                                     "tabanı yedeği değil. Yeni firma eklenmedi."));
        throw;
    }
    try {
        checkCompanyTables(database);
        fb::Connection registry;
        registry.open(m_connection.parametersFor(m_folder.registryDatabase()));
        // The new key is taken from the generator before the insert. commitRetaining then makes
        // the row permanent before the connection closes.
        const qint64 id = registry.generatorValue(QStringLiteral("GEN_FIRMA_TANIM_ID"));
        registry.execute(QStringLiteral("INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, "
                                        "DATA_YOL) VALUES (:ID, :KOD, :UNVAN, :YOL)"),
                         {{QStringLiteral("ID"), id},
                          {QStringLiteral("KOD"), code},
                          {QStringLiteral("UNVAN"), title},
                          {QStringLiteral("YOL"), stem}});
        registry.commitRetaining();
        registry.close();
        return {id, code, title, stem};
    } catch (...) {
        fb::Services::dropDatabase(parameters);
        throw;
    }
}
