#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct ConnectionSettings;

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
    // Makes a new local data folder: the registry, the template, a first company whose database
    // is a copy of the template, and an administrator holding every right. Refuses a folder that
    // already holds a registry or a template; on failure removes what it created.
    static void create(const QString &path, const FirstCompany &company,
                       const ConnectionSettings &connection);

private:
    QString m_path;
};
