#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct ConnectionSettings;
namespace fb {
class Connection;
}

// The data folder: the registry FIRMA.FDB, the template Bos_Data/DATA.FDB and one database per
// company, named by the company's file stem with the extension .FDB. The path may carry a
// server prefix ("server:/srv/veri"); file names are joined to it with "/".
class DataFolder
{
public:
    explicit DataFolder(const QString &path);

    const QString &path() const { return m_path; }
    bool isLocal() const;
    QString registryDatabase() const;
    QString templateDatabase() const;
    // The company database of a stem; in a local folder an existing file whose extension
    // differs only in case (".fdb") is found too.
    QString companyDatabase(const QString &stem) const;

    // Year, hour, minute and second joined by underscores: 13 characters ("2023_09_05_07").
    static QString companyStem(const QDateTime &moment);
    // The stem of `moment`, with "_2", "_3", ... appended while a database of that name exists.
    QString freeStem(const QDateTime &moment) const;
    // Copies the template to a new company file named after `moment`. An existing file is never
    // replaced: when the stem is taken, "_2", "_3", ... is appended. Returns the stem used;
    // throws fb::Error with the file's own error text when the copy fails.
    QString copyTemplate(const QDateTime &moment) const;

    // Adding a company in three steps, so that a killed program leaves no company row without
    // its database and no database without its row. prepareCompany() makes the database: in a
    // local folder a copy of the template under a pending name (<stem>.FDB.yeni-<process id>),
    // invisible as a company; on a server the company script run through the server under its
    // final name. Then the caller stores and commits the row with the returned stem, and calls
    // finishCompany(), which gives the pending copy its name; when storing fails,
    // abandonCompany() removes what was made. A program killed between the commit and the
    // rename leaves a registered stem whose database is still pending: companyDatabase() of a
    // registered stem finishes the rename. A pending copy of a dead process whose stem no row
    // holds is removed by the next prepareCompany().
    QString prepareCompany(const QDateTime &moment, const ConnectionSettings &connection) const;
    void finishCompany(const QString &stem) const;
    void abandonCompany(const QString &stem, const ConnectionSettings &connection) const;

    struct Company
    {
        qint64 id = 0;
        QString code;
        QString title;
        QString stem; // DATA_YOL
    };
    // The companies of the registry, in the order of their IDs.
    QList<Company> companies(const ConnectionSettings &connection) const;

    struct FirstCompany
    {
        QString code;
        QString title;
        QString userName;
        QString password;
    };
    // Makes a new data folder: the registry, the template, a first company whose database is a
    // copy of the template, and an administrator holding every right. Refuses a folder that
    // already holds a registry or a template; on failure removes what it created. A local
    // folder is built in a hidden folder beside it (.<name>.yeni-<process id>) and moved into
    // place at the end, so a killed run leaves nothing in the way of the next, which removes
    // such folders of dead processes. On a server (host:path) the databases are made through
    // the server, the registry last, and a failure drops what was made.
    static void create(const QString &path, const FirstCompany &company,
                       const ConnectionSettings &connection);

private:
    QString pendingCompanyFile(const QString &stem) const;
    // Finishes or removes the pending copies of processes that no longer run.
    void settlePendingCompanies(const ConnectionSettings &connection) const;
    static void createOnServer(const DataFolder &folder, const FirstCompany &company,
                               const ConnectionSettings &connection);
    static void fillRegistry(fb::Connection &registry, const QString &stem,
                             const FirstCompany &company);

    QString m_path;
};
