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
