/*
 * Splits a database address into host, port and path with one regular expression, and rebuilds the
 * host prefix from those parts.
 */
#include "DatabaseAddress.h"

#include <QRegularExpression>

namespace fb {

DatabaseAddress DatabaseAddress::parse(const QString &address)
{
    // The host is a bracketed address, or two or more characters without "/", "\", ":" or "[". So
    // "C:/x" stays local, and "db/3050:/x" gives host db, port 3050, path /x.
    static const QRegularExpression server(
        QStringLiteral("^(\\[[^\\]]+\\]|[^/\\\\:\\[]{2,})(?:/([^/\\\\:]+))?:(.*)$"));
    const QRegularExpressionMatch match = server.match(address);
    if (!match.hasMatch())
        return {QString(), QString(), address};
    return {match.captured(1), match.captured(2), match.captured(3)};
}

QString DatabaseAddress::serverPrefix() const
{
    if (host.isEmpty())
        return {};
    return port.isEmpty() ? host + QLatin1Char(':')
                          : host + QLatin1Char('/') + port + QLatin1Char(':');
}

} // namespace fb
