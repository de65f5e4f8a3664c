#pragma once

#include <QString>

namespace fb {
struct ConnectionParameters;
}

// The user and password every database connection uses: section BAGLANTI of Db_Ayar.ini
// (keys KULLANICI and SIFRE), falling back to the documented defaults SYSDBA / quietlamp.
// The embedded engine ignores the password; a Firebird server checks it.
struct ConnectionSettings
{
    QString user;
    QString password;

    static ConnectionSettings defaults();
    // Reads the section from an INI file; a missing file or key keeps its default, a key
    // written with an empty value gives an empty text.
    static ConnectionSettings read(const QString &iniPath);
    fb::ConnectionParameters parametersFor(const QString &database) const;
};
