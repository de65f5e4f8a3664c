#include "ConnectionSettings.h"

#include "fb/Connection.h"

#include <QFileInfo>
#include <QSettings>

ConnectionSettings ConnectionSettings::defaults()
{
    return {QStringLiteral("SYSDBA"), QStringLiteral("quietlamp")};
}

ConnectionSettings ConnectionSettings::read(const QString &iniPath)
{
    ConnectionSettings settings = defaults();
    if (!QFileInfo::exists(iniPath))
        return settings;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("BAGLANTI"));
    settings.user = ini.value(QStringLiteral("KULLANICI"), settings.user).toString();
    settings.password = ini.value(QStringLiteral("SIFRE"), settings.password).toString();
    return settings;
}

fb::ConnectionParameters ConnectionSettings::parametersFor(const QString &database) const
{
    return {database, user, password};
}
