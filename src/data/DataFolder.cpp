/*
 * Manages the files of a data folder: finding a company database by its stem, picking a free stem,
 * making company databases and building a whole new folder. In a local folder the work rests on
 * file names, copies and renames, on a server on databases created and dropped through
 * fb::Connection. Pending names carry the process id, so leftovers of processes that no longer run
 * are settled on the next add or removed on the next create. Adding a company needs
 * prepareCompany, then the caller's commit of the row, then finishCompany, or abandonCompany when
 * storing fails.
 */
#include "DataFolder.h"

#include "ConnectionSettings.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "fb/Connection.h"
#include "fb/DatabaseAddress.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ibase.h>
#include <vector>

namespace {

const QString registryFile = QStringLiteral("FIRMA.FDB");
const QString templateFile = QStringLiteral("Bos_Data/DATA.FDB");
const QString extension = QStringLiteral(".FDB");
// Marks a copy or a folder that is still being made, followed by the making process's id.
const QString pendingMark = QStringLiteral(".yeni-");

// Signal 0 only tests whether the process exists; any error other than ESRCH, such as EPERM for
// another user's process, counts as running, so a pending file is not removed while its process
// may live. A pid of 0 or less counts as not running.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// Stops the process here with SIGKILL when PELVORA_TEST_KILL_AT names `point`: the tests of
// killed runs use it to end a child at an exact step. Unset, it costs one look-up.
void killPoint(const char *point)
{
    // Read once and kept for the process's life, so a change of the variable after the first call
    // has no effect.
    static const QByteArray wanted = qgetenv("PELVORA_TEST_KILL_AT");
    if (!wanted.isEmpty() && wanted == point)
        ::raise(SIGKILL);
}

} // namespace

DataFolder::DataFolder(const QString &path)
    : m_path(path)
{}

bool DataFolder::isLocal() const
{
    return fb::DatabaseAddress::parse(m_path).isLocal();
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
    // On a server the joined name is returned as it is, since this machine cannot list the
    // server's folder; locally the exact name wins over one that differs only in case.
    if (isLocal() && !QFileInfo::exists(m_path + QLatin1Char('/') + fileName)) {
        const QStringList entries = QDir(m_path).entryList(QDir::Files);
        for (const QString &entry : entries)
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
                return m_path + QLatin1Char('/') + entry;
        // A registered company whose program ended between storing its row and naming its
        // copy: the copy was whole before the row was stored.
        for (const QString &entry : entries)
            if (entry.startsWith(fileName + pendingMark)) {
                // Takes the first pending copy of this stem, whichever process made it, since a
                // registered row already names the stem; the returned path is the final name in
                // any case.
                QFile::rename(m_path + QLatin1Char('/') + entry,
                              m_path + QLatin1Char('/') + fileName);
                break;
            }
    }
    return m_path + QLatin1Char('/') + fileName;
}

QString DataFolder::companyStem(const QDateTime &moment)
{
    // Example: 5 Sep 2023 at 14:30:15 gives "2023_14_30_15"; month and day are not in it, so the
    // same time of day on another date of the year gives the same stem, which freeStem numbers.
    return moment.toString(QStringLiteral("yyyy_HH_mm_ss"));
}

QString DataFolder::freeStem(const QDateTime &moment) const
{
    const QString base = companyStem(moment);
    // A name is taken by a company database (in any case) or by a pending copy of one.
    const QStringList entries = QDir(m_path).entryList(QDir::Files);
    const auto taken = [&entries](const QString &stem) {
        const QString fileName = stem + extension;
        return std::any_of(entries.begin(), entries.end(), [&fileName](const QString &entry) {
            return entry.compare(fileName, Qt::CaseInsensitive) == 0 ||
                   entry.startsWith(fileName + pendingMark, Qt::CaseInsensitive);
        });
    };
    QString stem = base;
    // Example: with 2023_14_30_15.fdb and 2023_14_30_15_2.FDB.yeni-812 in the folder, the base and
    // "_2" are taken, so "2023_14_30_15_3" is returned.
    for (int suffix = 2; taken(stem); ++suffix)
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
        // Trying another name helps only when the target already existed; with the template gone,
        // or a failure of another kind, every name would fail alike.
        if (!source.exists() || !QFileInfo::exists(m_path + QLatin1Char('/') + stem + extension))
            break;
    }
    // Reached after such a failure or after 100 taken names in a row; the error text is that of
    // the last copy.
    throw fb::Error(QStringLiteral("Boş veri tabanı kopyalanamadı (%1): %2")
                        .arg(templateDatabase(), source.errorString()));
}

QString DataFolder::pendingCompanyFile(const QString &stem) const
{
    // Example: stem 2023_14_30_15 in process 812 gives "<folder>/2023_14_30_15.FDB.yeni-812".
    return m_path + QLatin1Char('/') + stem + extension + pendingMark +
           QString::number(QCoreApplication::applicationPid());
}

QString DataFolder::prepareCompany(const QDateTime &moment,
                                   const ConnectionSettings &connection) const
{
    if (!isLocal()) {
        // The server's disk is not this computer's: the database is made through the server
        // from the company script. A name already taken there fails to create; the next is
        // tried.
        const QString base = companyStem(moment);
        // Suffix 1 is the bare stem, then "_2", "_3", as in freeStem; only an I/O error, taken as
        // a name in use, moves on, and any other error or the hundredth attempt is rethrown.
        for (int suffix = 1;; ++suffix) {
            const QString stem = suffix == 1 ? base : base + QStringLiteral("_%1").arg(suffix);
            try {
                fb::Connection database;
                Schema::createDatabase(database, connection.parametersFor(companyDatabase(stem)),
                                       Schema::Kind::Company);
                database.close();
                return stem;
            } catch (const fb::Error &error) {
                if (error.gdsCode() != isc_io_error || suffix >= 100)
                    throw;
            }
        }
    }
    // Settled first, so a dead process's pending copy no longer holds a stem as taken, or, when
    // its row exists, is renamed into place before a name is picked.
    settlePendingCompanies(connection);
    QFile source(templateDatabase());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString stem = freeStem(moment);
        // Copied straight to the pending name, so a half-written file is never found by
        // companyDatabase or listed as a company.
        if (source.copy(pendingCompanyFile(stem)))
            return stem;
        // As in copyTemplate, only an existing target is worth another name.
        if (!source.exists() || !QFileInfo::exists(pendingCompanyFile(stem)))
            break;
    }
    throw fb::Error(QStringLiteral("Boş veri tabanı kopyalanamadı (%1): %2")
                        .arg(templateDatabase(), source.errorString()));
}

void DataFolder::finishCompany(const QString &stem) const
{
    if (!isLocal())
        return;
    const QString target = m_path + QLatin1Char('/') + stem + extension;
    // Another copy of the program opening the company may have named it first.
    if (::rename(QFile::encodeName(pendingCompanyFile(stem)).constData(),
                 QFile::encodeName(target).constData()) != 0 &&
        !(errno == ENOENT && QFileInfo::exists(target)))
        throw fb::Error(QStringLiteral("Firma veri tabanı adlandırılamadı (%1): %2")
                            .arg(target, QString::fromLocal8Bit(strerror(errno))));
}

void DataFolder::abandonCompany(const QString &stem, const ConnectionSettings &connection) const
{
    if (isLocal()) {
        // Locally the database still has its pending name, since the row failed before
        // finishCompany could run.
        QFile::remove(pendingCompanyFile(stem));
        return;
    }
    // On a server the database was made under its final name, so it is opened and dropped.
    fb::Connection database;
    database.open(connection.parametersFor(companyDatabase(stem)));
    database.drop();
}

void DataFolder::settlePendingCompanies(const ConnectionSettings &connection) const
{
    // Captures stem and process id: "2023_14_30_15.FDB.yeni-812" gives "2023_14_30_15" and 812, in
    // any case of letters.
    static const QRegularExpression pending(
        QStringLiteral("^(.+)\\.FDB%1(\\d+)$").arg(QRegularExpression::escape(pendingMark)),
        QRegularExpression::CaseInsensitiveOption);
    QStringList stale;
    for (const QString &entry : QDir(m_path).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pending.match(entry);
        // Files of running processes are left alone: such a process may still be copying, or be
        // between its commit and its rename.
        if (match.hasMatch() && !processRuns(match.captured(2).toLongLong()))
            stale << entry;
    }
    if (stale.isEmpty())
        return;
    QStringList registered;
    try {
        // The registry is read only when there are stale files, because a stale copy whose stem
        // has a row must be renamed, not deleted.
        for (const Company &company : companies(connection))
            registered << company.stem;
    } catch (const fb::Error &) {
        return; // without the registry nothing can be told apart; left for a later add
    }
    for (const QString &entry : stale) {
        const QString stem = pending.match(entry).captured(1);
        if (registered.contains(stem))
            companyDatabase(stem); // finishes the rename
        else
            QFile::remove(m_path + QLatin1Char('/') + entry);
    }
}

QList<DataFolder::Company> DataFolder::companies(const ConnectionSettings &connection) const
{
    // Checked first on a local folder, so a missing registry gets its own message instead of the
    // engine's opening error; on a server the opening reports it.
    if (isLocal() && !QFileInfo::exists(registryDatabase()))
        throw fb::Error(QStringLiteral("Veri klasöründe FIRMA.FDB bulunamadı: %1").arg(m_path));
    fb::Connection registry;
    registry.open(connection.parametersFor(registryDatabase()));
    fb::Statement select(registry, QStringLiteral("SELECT ID, FIRMA_KODU, UNVANI, DATA_YOL "
                                                  "FROM FIRMA_TANIM ORDER BY ID"));
    select.execute();
    QList<Company> result;
    // Read by column position: ID, code, title, then DATA_YOL as the stem.
    while (select.next())
        result.append({select.value(0).toLongLong(), select.value(1).toString(),
                       select.value(2).toString(), select.value(3).toString()});
    return result;
}

void DataFolder::fillRegistry(fb::Connection &registry, const QString &stem,
                              const FirstCompany &company)
{
    // DATA_YOL keeps only the stem; companyDatabase joins it to the folder's path when the company
    // is opened.
    registry.execute(QStringLiteral("INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                    "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVAN, :YOL)"),
                     {{QStringLiteral("KOD"), company.code},
                      {QStringLiteral("UNVAN"), company.title},
                      {QStringLiteral("YOL"), stem}});
    const QString yes = QStringLiteral("True");
    // The user's ID is drawn from the same generator as the company's; each right column gets the
    // text "True" and the password is stored hashed.
    registry.execute(
        QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, "
                       "INCELE, YONETICI, YAZDIR, GONDERIM) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, "
                       "1), :AD, :SIFRE, :E, :E, :E, :E, :E, :E, :E)"),
        {{QStringLiteral("AD"), company.userName},
         {QStringLiteral("SIFRE"), PasswordHash::hash(company.password)},
         {QStringLiteral("E"), yes}});
    // Both rows are committed together, after both inserts have succeeded.
    registry.commitRetaining();
}

void DataFolder::create(const QString &path, const FirstCompany &company,
                        const ConnectionSettings &connection)
{
    // A host:path address is built through the server, since only a local folder can be built
    // beside the target and renamed.
    if (!fb::DatabaseAddress::parse(path).isLocal()) {
        createOnServer(DataFolder(path), company, connection);
        return;
    }
    // Made absolute so that the parent and the hidden building folder beside the target are found
    // from a full path.
    const DataFolder target(QDir(path).absolutePath());
    if (QFileInfo::exists(target.registryDatabase()) ||
        QFileInfo::exists(target.templateDatabase()))
        throw fb::Error(QStringLiteral("%1 zaten bir veri klasörü; üzerine yazılmaz.").arg(path));
    const QFileInfo targetInfo(target.path());
    const QString parent = targetInfo.absolutePath();
    if (!QDir().mkpath(parent))
        throw fb::Error(QStringLiteral("Klasör oluşturulamadı: %1").arg(parent));

    // Folders of runs that were killed on the way.
    const QString prefix = QLatin1Char('.') + targetInfo.fileName() + pendingMark;
    for (const QString &entry : QDir(parent).entryList(QDir::Dirs | QDir::Hidden)) {
        bool number = false;
        // Example: for target /data/veri the entry ".veri.yeni-812" gives pid 812; an entry whose
        // tail is not a number sets number to false and is left alone.
        const qint64 pid =
            entry.startsWith(prefix) ? entry.mid(prefix.size()).toLongLong(&number) : 0;
        if (number && !processRuns(pid))
            QDir(parent + QLatin1Char('/') + entry).removeRecursively();
    }

    const DataFolder building(parent + QLatin1Char('/') + prefix +
                              QString::number(QCoreApplication::applicationPid()));
    // Clears a folder left by an earlier run that had this same process id.
    QDir(building.path()).removeRecursively();
    if (!QDir().mkpath(building.path() + QStringLiteral("/Bos_Data")))
        throw fb::Error(QStringLiteral("Klasör oluşturulamadı: %1").arg(building.path()));
    QString stem;
    try {
        {
            // Scoped so the template's connection is closed before the template is copied for the
            // first company.
            fb::Connection templateDb;
            Schema::createDatabase(templateDb,
                                   connection.parametersFor(building.templateDatabase()),
                                   Schema::Kind::Company);
        }
        // The named points let tests end a child after the template, after the copy, and after the
        // registry is filled.
        killPoint("init-template");
        fb::Connection registry;
        Schema::createDatabase(registry, connection.parametersFor(building.registryDatabase()),
                               Schema::Kind::Registry);
        // The building folder is new, so the stem of the current moment is normally free at the
        // first try.
        stem = building.copyTemplate(QDateTime::currentDateTime());
        killPoint("init-copy");
        fillRegistry(registry, stem, company);
        // Closed before anything is moved, so no connection of this run holds the registry while
        // its file is renamed.
        registry.close();
        killPoint("init-filled");
    } catch (...) {
        // Only the building folder is removed; the target has not been touched yet.
        QDir(building.path()).removeRecursively();
        throw;
    }

    // Into place: the whole folder at once where the target is missing or empty; into a folder
    // that holds other files the databases one by one, the registry, which makes it a data
    // folder, last.
    const auto move = [](const QString &from, const QString &to) {
        // A single rename needs both paths on one file system, which holds because the building
        // folder sits in the target's parent.
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throw fb::Error(QStringLiteral("Veri klasörü yerine taşınamadı (%1): %2")
                                .arg(to, QString::fromLocal8Bit(strerror(errno))));
    };
    try {
        // An empty target is removed so the whole building folder can take its name in one rename;
        // a non-empty one is kept and filled file by file.
        if (targetInfo.exists() &&
            QDir(target.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir().rmdir(target.path());
        if (!QFileInfo::exists(target.path())) {
            move(building.path(), target.path());
            return;
        }
        const QString companyFile = QLatin1Char('/') + stem + extension;
        // A company file of the same name already in the target is replaced by the rename.
        move(building.path() + companyFile, target.path() + companyFile);
        if (!QDir().mkpath(target.path() + QStringLiteral("/Bos_Data")))
            throw fb::Error(QStringLiteral("Klasör oluşturulamadı: %1").arg(target.path()));
        move(building.templateDatabase(), target.templateDatabase());
        move(building.registryDatabase(), target.registryDatabase());
    } catch (...) {
        // Files already moved stay in the target; only what remains in the building folder is
        // removed.
        QDir(building.path()).removeRecursively();
        throw;
    }
    // After a move file by file, the building folder and its empty Bos_Data are still there and
    // are removed.
    QDir(building.path()).removeRecursively();
}

// A server's folder cannot be built beside and renamed from here. The registry, which makes
// the folder a data folder, is made last and filled in one transaction; a template left by a
// killed run (no registry beside it) is made again.
void DataFolder::createOnServer(const DataFolder &folder, const FirstCompany &company,
                                const ConnectionSettings &connection)
{
    // Opening the registry is the test for an existing data folder; any opening error counts as no
    // registry.
    bool registryThere = true;
    try {
        fb::Connection registry;
        registry.open(connection.parametersFor(folder.registryDatabase()));
    } catch (const fb::Error &) {
        registryThere = false;
    }
    if (registryThere)
        throw fb::Error(
            QStringLiteral("%1 zaten bir veri klasörü; üzerine yazılmaz.").arg(folder.path()));
    std::vector<QString> created;
    // Drops what this run made, in the order made; each error is swallowed so the exception
    // rethrown is the one that stopped the build.
    const auto dropCreated = [&] {
        for (const QString &database : created) {
            try {
                fb::Connection made;
                made.open(connection.parametersFor(database));
                made.drop();
            } catch (const fb::Error &) {
            }
        }
    };
    try {
        // A template left by a killed run is dropped so createDatabase can make it again; when
        // none exists the opening error is ignored.
        try {
            fb::Connection leftover;
            leftover.open(connection.parametersFor(folder.templateDatabase()));
            leftover.drop();
        } catch (const fb::Error &) {
        }
        {
            fb::Connection templateDb;
            Schema::createDatabase(templateDb, connection.parametersFor(folder.templateDatabase()),
                                   Schema::Kind::Company);
            // Recorded only after createDatabase returns, so a database that failed to be created
            // is not dropped.
            created.push_back(folder.templateDatabase());
        }
        // On a server prepareCompany creates the database through the server and never reads the
        // registry, which does not exist yet.
        const QString stem = folder.prepareCompany(QDateTime::currentDateTime(), connection);
        // No finishCompany is needed here: on a server the company database already has its final
        // name.
        created.push_back(folder.companyDatabase(stem));
        fb::Connection registry;
        Schema::createDatabase(registry, connection.parametersFor(folder.registryDatabase()),
                               Schema::Kind::Registry);
        // The registry is made last, so until it exists the folder is not a data folder and a
        // later create may run again.
        created.push_back(folder.registryDatabase());
        fillRegistry(registry, stem, company);
        registry.close();
    } catch (...) {
        dropCreated();
        throw;
    }
}
