#pragma once

#include "ConnectionSettings.h"
#include "DataFolder.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Backup of one company's database to a file, and its restore as a new company of the data
// folder, through the engine's services (fb::Services): a local folder uses the embedded
// engine's, a folder on a server the server's, and the backup file is on this machine in both
// cases. A restore never replaces a database: the company gets a database file of its own by the
// stem rule, and a failure leaves neither a company row nor a database file.
class CompanyBackup
{
public:
    // Bytes moved so far, and the bytes in all when known (a restore), otherwise 0.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    CompanyBackup(const DataFolder &folder, const ConnectionSettings &connection);

    // "<KOD>_<yyyy-MM-dd_HHmm>.fbk".
    static QString defaultFileName(const QString &code, const QDateTime &moment);

    // Writes the backup of the company's database to `file`, replacing it only when the backup
    // is complete. Throws ProgramError with a Turkish sentence.
    void backup(const DataFolder::Company &company, const QString &file,
                const Progress &progress = {}) const;

    // Restores `file` as a new company with the code and title given, its database named by the
    // stem of `moment`. Refuses an empty or taken code, a file that is not a complete backup, and
    // the backup of a database that is not a company's. Returns the company recorded.
    DataFolder::Company restore(const QString &file, const QString &code, const QString &title,
                                const QDateTime &moment, const Progress &progress = {}) const;
    // Why `restore` would refuse this code and title (empty, too long, a code in use), or
    // nothing: asked before the restore, so that the user can give another code. Throws
    // fb::Error when the company list cannot be read.
    std::optional<QString> newCompanyRefusal(const QString &code, const QString &title) const;

private:
    QString freeStem(const QDateTime &moment) const;
    void checkNewCompany(const QString &code, const QString &title) const;
    // Throws when the restored database lacks a table of the template.
    void checkCompanyTables(const QString &database) const;

    DataFolder m_folder;
    ConnectionSettings m_connection;
};
