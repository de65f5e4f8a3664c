#include "Formats.h"

#include <QRegularExpression>
#include <cmath>

QString Formats::money(double value)
{
    // Round half away from zero to the cent before splitting, so 0.005 shows as 0,01.
    const double cents = std::round(std::abs(value) * 100.0);
    const bool negative = value < 0 && cents > 0;
    const QString whole = QString::number(std::floor(cents / 100.0), 'f', 0);
    const int fraction = int(std::fmod(cents, 100.0));
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char(',') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString Formats::date(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString Formats::time(const QTime &time, bool withSeconds)
{
    if (!time.isValid())
        return {};
    return time.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

std::optional<QDate> Formats::parseDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(),
                     match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<double> Formats::parseMoney(const QString &text)
{
    QString value = text.trimmed();
    static const QRegularExpression dotDecimal(QStringLiteral("^-?\\d+\\.\\d{1,2}$"));
    if (dotDecimal.match(value).hasMatch()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    static const QRegularExpression turkish(
        QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    if (!turkish.match(value).hasMatch())
        return std::nullopt;
    value.remove(QLatin1Char('.'));
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}
