/*
 * Turns report values into display text with a comma as decimal mark and dots between thousands.
 * formatValue picks the path from the DisplayFormat kind. Numbers go through toNumber, then to
 * general, formatPascalNumber (a format holding '%') or formatFloat (a picture mask). Dates go
 * through toDateTime, then formatDateTime. Booleans pick from a name pair. Both number paths share
 * splitNumber, group and fixed for rounding and grouping. A value that cannot be converted falls
 * back to plainText.
 */
#include "Formatting.h"

#include "Limits.h"
#include "data/Formats.h"

#include <QRegularExpression>
#include <cmath>

namespace Reports::Formatting {

namespace {

// Indexed by QDate::dayOfWeek() - 1, so Monday (1) gives the first entry and Sunday (7) the last.
const QString turkishDays[7] = {
    QStringLiteral("Pazartesi"), QStringLiteral("Salı"), QStringLiteral("Çarşamba"),
    QStringLiteral("Perşembe"),  QStringLiteral("Cuma"), QStringLiteral("Cumartesi"),
    QStringLiteral("Pazar"),
};

// Digits of |value| rounded half away from zero to `decimals` places, split into the whole
// part and the fraction.
void splitNumber(double value, int decimals, QString &whole, QString &fraction)
{
    // A double holds no more than 17 significant digits; further decimals would be noise.
    decimals = std::min(decimals, Limits::formatDecimals);
    // Example: -1234.567 with 2 decimals scales to 123456.7, which rounds to 123457. That splits
    // into whole "1234" and fraction "57"; the sign is left to the caller.
    const double scale = std::pow(10.0, decimals);
    // A tiny nudge keeps 1.005 from showing as 1,00 through binary rounding.
    const double scaled = std::round(std::abs(value) * scale * (1 + 1e-14));
    // Format 'f' with 0 places writes every digit of a large scaled value, with no exponent.
    const QString digits = QString::number(scaled, 'f', 0);
    if (decimals == 0) {
        whole = digits;
        fraction.clear();
        return;
    }
    // Padding to decimals + 1 keeps at least one whole digit. For example, 0.05 at 2 places gives
    // "5", padded to "005", so whole is "0" and fraction is "05".
    const QString padded = digits.rightJustified(decimals + 1, QLatin1Char('0'));
    whole = padded.left(padded.size() - decimals);
    fraction = padded.right(decimals);
}

// Puts a '.' before each digit whose count of remaining digits is a multiple of three, so
// "1234567" becomes "1.234.567". Expects bare digits with no sign.
QString group(const QString &whole)
{
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    return grouped;
}

QString fixed(double value, int decimals, bool grouped)
{
    QString whole;
    QString fraction;
    splitNumber(value, decimals, whole, fraction);
    // The minus is printed only when the rounded digits are not all zero, so -0.001 at 2 places
    // shows "0,00" rather than "-0,00".
    const bool negative = value < 0 && (whole.toLongLong() != 0 || fraction.toLongLong() != 0);
    QString text = grouped ? group(whole) : whole;
    if (decimals > 0)
        text += QLatin1Char(',') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// Up to 15 significant digits with the comma as decimal mark. Very large or small values keep the
// exponent form that 'g' chooses. NaN and infinity are returned as Qt writes them.
QString general(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace

// Bool and strings are not counted here; toNumber converts them separately.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // A bare time is set on 30.12.1899, the zero day of the numeric date scheme below.
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    if (value.typeId() == QMetaType::QString) {
        if (const auto date = Formats::parseDate(value.toString()))
            return QDateTime(*date, QTime(0, 0));
    }
    if (isNumber(value)) {
        // OLE Automation date numbers: days since 30.12.1899.
        const double days = value.toDouble();
        // Written as a negated <= so that NaN, which fails every comparison, is also rejected.
        if (!(std::abs(days) <= Limits::dateShiftDays))
            return {};
        // Floor keeps the fraction positive for negative numbers. For example, -0.25 gives day
        // 29.12.1899 and a fraction of 0.75, which is 18:00.
        const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
        const int milliseconds = int(std::round((days - std::floor(days)) * 86400000.0));
        return QDateTime(date, QTime(0, 0).addMSecs(milliseconds));
    }
    return {};
}

double toNumber(const QVariant &value, bool *ok)
{
    // ok is set to false only for strings that fail both parses and for other types. Null, invalid
    // and blank values count as a valid 0.
    if (ok)
        *ok = true;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool parsed = false;
        // The C-locale form ("1234.5") is tried first, then Formats::parseMoney for the local
        // forms.
        const double plain = text.toDouble(&parsed);
        if (parsed)
            return plain;
        if (const auto turkish = Formats::parseMoney(text))
            return *turkish;
    }
    if (ok)
        *ok = false;
    return 0;
}

QString plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return general(value.toDouble());
    case QMetaType::QDate:
        return Formats::date(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time at exactly midnight prints as a date alone.
        if (dateTime.time() == QTime(0, 0))
            return Formats::date(dateTime.date());
        return Formats::date(dateTime.date()) + QLatin1Char(' ') + Formats::time(dateTime.time());
    }
    case QMetaType::QTime:
        return Formats::time(value.toTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString formatPascalNumber(const QString &format, const QVariant &value)
{
    static const QRegularExpression directive(
        QStringLiteral("%(-)?(\\d+)?(?:\\.(\\d+))?([dDfFnNmMgGeEsSxX])"));
    // Only the first directive is replaced; the text before and after it is kept as written.
    const QRegularExpressionMatch match = directive.match(format);
    if (!match.hasMatch())
        return format;
    // The type letter is lowercased, so "%D" and "%d" behave the same.
    const QChar type = match.captured(4).at(0).toLower();
    const bool hasPrecision = !match.captured(3).isEmpty();
    // Widths and precisions beyond the limit are cut to it (a huge "%999999999n" asks for a
    // text no page can hold).
    const int precision = std::min(match.captured(3).toInt(), Limits::formatWidth);
    const int width = std::min(match.captured(2).toInt(), Limits::formatWidth);
    const double number = toNumber(value);
    QString text;
    switch (type.unicode()) {
    case 'd':
        text = QString::number(std::llround(number));
        // Precision pads with zeros here, so "%.5d" with 42 gives "00042".
        if (hasPrecision && text.size() < precision)
            text = text.rightJustified(precision, QLatin1Char('0'));
        break;
    case 'f':
        text = fixed(number, hasPrecision ? precision : 2, false);
        break;
    case 'n':
    case 'm':
        // 'n' and 'm' differ from 'f' only by grouping. For example, "%10.2n" with 1234.5 gives
        // "1.234,50", padded to "  1.234,50".
        text = fixed(number, hasPrecision ? precision : 2, true);
        break;
    case 'e': {
        // Qt's 'E' precision counts digits after the point, so precision - 1 gives `precision`
        // significant digits. The default of 14 gives 15.
        text = QString::number(number, 'E', hasPrecision ? std::max(0, precision - 1) : 14);
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        break;
    }
    case 'x':
        text = QString::number(std::llround(number), 16).toUpper();
        break;
    case 's':
        text = plainText(value);
        break;
    default:
        text = hasPrecision
                   ? general(QString::number(number, 'g', std::max(1, precision)).toDouble())
                   : general(number);
    }
    if (width > text.size())
        text = match.captured(1).isEmpty() ? text.rightJustified(width) : text.leftJustified(width);
    return format.left(match.capturedStart()) + text + format.mid(match.capturedEnd());
}

QString formatFloat(const QString &mask, double value)
{
    // Sections: positive;negative;zero. A negative section prints without its own sign.
    QStringList sections;
    QString current;
    bool quoted = false;
    QChar quote;
    // Splits the mask on ';' outside quotes. Quotes stay in each section for the second pass to
    // read.
    for (const QChar c : mask) {
        if (quoted) {
            current += c;
            if (c == quote)
                quoted = false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;

    QString section = sections.at(0);
    bool ownSign = false;
    // The negative and zero sections are used only when present and non-empty. The zero test uses
    // the unrounded value, so 0.001 still uses the positive section.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        ownSign = true;
    }
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        section = sections.at(2);

    // Split into prefix literal, the number picture and the suffix literal.
    QString prefix;
    QString picture;
    QString suffix;
    // Quoted text goes to the prefix before any picture character and to the suffix after one.
    // Once the suffix starts, further picture characters are literal suffix text.
    int state = 0; // 0 prefix, 1 picture, 2 suffix
    quoted = false;
    for (const QChar c : section) {
        if (quoted) {
            if (c == quote)
                quoted = false;
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            if (state == 1)
                state = 2;
            continue;
        }
        const bool pictureChar = c == QLatin1Char('0') || c == QLatin1Char('#') ||
                                 c == QLatin1Char(',') || c == QLatin1Char('.');
        if (pictureChar && state < 2) {
            state = 1;
            picture += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    if (picture.isEmpty())
        return prefix + suffix;

    // Example: "#,##0.0#" gives a grouped integer part with one required digit, and one to two
    // decimals. With 1234.5, splitNumber returns "1234" and "50", the trailing zero is dropped,
    // and the result is "1.234,5".
    const qsizetype point = picture.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? picture : picture.left(point);
    const QString decimalPart = point < 0 ? QString() : picture.mid(point + 1);
    const bool grouped = integerPart.contains(QLatin1Char(','));
    const int minimumInteger = int(integerPart.count(QLatin1Char('0')));
    const int minimumDecimals = int(decimalPart.count(QLatin1Char('0')));
    const int maximumDecimals = minimumDecimals + int(decimalPart.count(QLatin1Char('#')));

    QString whole;
    QString fraction;
    splitNumber(value, maximumDecimals, whole, fraction);
    while (fraction.size() > minimumDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Removes the leading zeros that splitNumber's padding may leave.
    whole = QString::number(whole.toLongLong());
    // With no required integer digit, a zero whole part disappears, so "#.##" with 0.5 gives ",5".
    if (whole == QLatin1String("0") && minimumInteger == 0)
        whole.clear();
    if (whole.size() < minimumInteger)
        whole = whole.rightJustified(minimumInteger, QLatin1Char('0'));
    QString text = grouped ? group(whole) : whole;
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    // A mask like "#" with zero would otherwise print nothing.
    if (text.isEmpty())
        text = QStringLiteral("0");
    const bool zero = whole.toLongLong() == 0 && fraction.toLongLong() == 0;
    // A chosen negative section carries its own sign text, so no '-' is added there.
    if (value < 0 && !ownSign && !zero)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

QString formatDateTime(const QString &format, const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Set after an hour run so that a following 'm' or 'mm' means minutes. Only ':' and ' '
    // between them keep it set, so "hh:mm" gives minutes and "dd/mm" gives the month.
    bool lastWasHour = false;
    qsizetype i = 0;
    const auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (lower == QLatin1Char('y')) {
            const qsizetype n = run(lower);
            // One or two 'y's give the year modulo 100 in two digits; three or more give the full
            // year.
            out += n <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                          : QString::number(date.year());
            i += n;
        } else if (lower == QLatin1Char('m')) {
            const qsizetype n = run(lower);
            // An 'mmm' or longer run after an hour is still read as a month name.
            if (lastWasHour && n <= 2) {
                out += n == 2 ? QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'))
                              : QString::number(time.minute());
            } else if (n >= 4) {
                out += Formats::monthName(date.month());
            } else if (n == 3) {
                out += Formats::monthName(date.month()).left(3);
            } else {
                out += n == 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.month());
            }
            lastWasHour = false;
            i += n;
        } else if (lower == QLatin1Char('d')) {
            const qsizetype n = run(lower);
            if (n >= 4)
                out += turkishDays[date.dayOfWeek() - 1];
            else if (n == 3)
                out += turkishDays[date.dayOfWeek() - 1].left(3);
            else
                out += n == 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.day());
            i += n;
        } else if (lower == QLatin1Char('h')) {
            const qsizetype n = run(lower);
            out += n >= 2 ? QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'))
                          : QString::number(time.hour());
            lastWasHour = true;
            i += n;
            // Skips the reset at the end of the loop so the hour flag survives into the next run.
            continue;
        } else if (lower == QLatin1Char('n')) {
            const qsizetype n = run(lower);
            out += n >= 2 ? QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'))
                          : QString::number(time.minute());
            i += n;
        } else if (lower == QLatin1Char('s')) {
            const qsizetype n = run(lower);
            out += n >= 2 ? QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'))
                          : QString::number(time.second());
            i += n;
        } else if (c == QLatin1Char('/')) {
            // A '/' always prints as '.'.
            out += QLatin1Char('.');
            ++i;
        } else {
            out += c;
            ++i;
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                lastWasHour = false;
            continue;
        }
        lastWasHour = false;
    }
    return out;
}

QString formatValue(const QVariant &value, const DisplayFormat &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (format.kind) {
    case DisplayFormat::Numeric: {
        bool ok = false;
        const double number = toNumber(value, &ok);
        if (!ok)
            return plainText(value);
        if (format.format.isEmpty())
            return general(number);
        if (format.format.contains(QLatin1Char('%')))
            return formatPascalNumber(format.format, number);
        return formatFloat(format.format, number);
    }
    case DisplayFormat::DateTime: {
        const QDateTime dateTime = toDateTime(value);
        if (!dateTime.isValid())
            return plainText(value);
        return formatDateTime(
            format.format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format.format, dateTime);
    }
    case DisplayFormat::Boolean: {
        // A format such as "Hayır,Evet" shows the first name for false and the second for true.
        // Anything other than exactly two names prints "True" or "False".
        const QStringList names = format.format.split(QLatin1Char(','));
        const bool truth =
            value.typeId() == QMetaType::Bool ? value.toBool() : toNumber(value) != 0;
        if (names.size() == 2)
            return truth ? names.at(1) : names.at(0);
        return plainText(truth);
    }
    case DisplayFormat::Text:
        break;
    }
    return plainText(value);
}

} // namespace Reports::Formatting
