/*
 * Builds databases from SQL scripts in the Qt resources and brings an older company database up to
 * date with indexes added later. createDatabase reads the script before it creates the file, so a
 * missing resource throws before any file exists.
 */
#include "Schema.h"

#include "fb/Connection.h"
#include "fb/Error.h"

#include <QFile>

QString Schema::script(Kind kind)
{
    QFile file(kind == Kind::Registry ? QStringLiteral(":/schema/registry.sql")
                                      : QStringLiteral(":/schema/company.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("Şema betiği okunamadı: %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

void Schema::createDatabase(fb::Connection &connection, const fb::ConnectionParameters &parameters,
                            Kind kind)
{
    const QString text = script(kind);
    connection.create(parameters);
    connection.executeScript(text);
}

QStringList Schema::addMissingIndexes(fb::Connection &connection)
{
    // Indexes of the company script newer than its first version, each as the script makes it.
    static const struct
    {
        const char *name;
        const char *statement;
    } added[] = {
        {"IX_HAREKET_KART_TARIH",
         "CREATE INDEX IX_HAREKET_KART_TARIH ON KREDI_KART_HAREKET (KART_ID, TARIH)"},
        {"IX_HARCAMA_KART_TARIH",
         "CREATE INDEX IX_HARCAMA_KART_TARIH ON KREDI_KART_HARCAMA (KART_ID, TARIH, ID)"},
    };
    QStringList made;
    for (const auto &index : added) {
        const QString name = QString::fromLatin1(index.name);
        // Looks the name up in Firebird's RDB$INDICES system table; any index of that name counts
        // as present, whatever its columns.
        const bool present = connection
                                 .selectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES "
                                                             "WHERE RDB$INDEX_NAME = :NAME"),
                                              {{QStringLiteral("NAME"), name}})
                                 .toInt() > 0;
        if (present)
            continue;
        connection.executeScript(QString::fromLatin1(index.statement) + QLatin1Char(';'));
        made << name;
    }
    // Empty when both indexes were already there.
    return made;
}
