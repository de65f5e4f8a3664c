/*
 * Supplies the user and password for every database connection, taken from defaults or an INI
 * section, and pairs them with a database path as fb parameters.
 */
#include "ConnectionSettings.h"

#include "Settings.h"
#include "fb/Connection.h"

ConnectionSettings ConnectionSettings::defaults()
{
    return {QStringLiteral("SYSDBA"), QStringLiteral("quietlamp")};
}

ConnectionSettings ConnectionSettings::read(const QString &iniPath)
{
    const ConnectionSettings fallback = defaults();
    const Settings::IniFile ini(iniPath);
    const QString section = QStringLiteral("BAGLANTI");
    // Each key falls back on its own, so an INI that sets only the user keeps the default
    // password.
    return {ini.value(section, QStringLiteral("KULLANICI")).value_or(fallback.user),
            ini.value(section, QStringLiteral("SIFRE")).value_or(fallback.password)};
}

fb::ConnectionParameters ConnectionSettings::parametersFor(const QString &database) const
{
    return {database, user, password};
}
