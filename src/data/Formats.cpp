/*
 * Formats dates, times, money and month names in Turkish style: dates as dd.MM.yyyy, money with
 * dot grouping and a comma before two cent digits. installProgramFormats puts the same patterns
 * into a process-wide system locale and makes it the default QLocale, so Qt widgets match the text
 * these functions write. The parse functions accept those same shapes and return nullopt for
 * anything else; parseMoney also takes a plain dot decimal.
 */
#include "Formats.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <private/qlocale_p.h>

namespace {

// Used both by the formatting functions and by ProgramLocale, so the program's own text and Qt's
// widgets show one pattern; day and month are zero-padded.
const QString shortDate = QStringLiteral("dd.MM.yyyy");
const QString longTime = QStringLiteral("HH:mm:ss");
const QString shortTime = QStringLiteral("HH:mm");

// The process's system locale: the fixed formats, separators and Turkish names; every other
// query is left unanswered, so that Qt takes the Turkish locale's data (fallbackLocale()).
// Qt's own file dialog, date editors and calendar read the system locale, which otherwise
// follows the machine's LANG; the Turkish locale itself writes "5.03.2023" and a time zone
// after the long time.
class ProgramLocale final : public QSystemLocale
{
public:
    QLocale fallbackLocale() const override { return m_turkish; }

    // Numeric answers are enum values as uint. For the name queries, in carries the day or month
    // number passed on to the Turkish locale.
    QVariant query(QueryType type, QVariant in) const override
    {
        switch (type) {
        case LanguageId:
            return uint(QLocale::Turkish);
        case TerritoryId:
            return uint(QLocale::Turkey);
        case ScriptId:
            return uint(QLocale::LatinScript);
        case DecimalPoint:
            return QStringLiteral(",");
        case GroupSeparator:
            return QStringLiteral(".");
        case ZeroDigit:
            return QStringLiteral("0");
        case NegativeSign:
            return QStringLiteral("-");
        case PositiveSign:
            return QStringLiteral("+");
        case DateFormatShort:
            return shortDate;
        case DateFormatLong:
            // The long date keeps the Turkish locale's own format; only the long time is replaced,
            // so the long date-time ends in seconds with no zone.
            return m_turkish.dateFormat(QLocale::LongFormat);
        case TimeFormatShort:
            return shortTime;
        case TimeFormatLong:
            return longTime;
        case DateTimeFormatShort:
            return shortDate + QLatin1Char(' ') + shortTime;
        case DateTimeFormatLong:
            return m_turkish.dateFormat(QLocale::LongFormat) + QLatin1Char(' ') + longTime;
        case DayNameLong:
            return m_turkish.dayName(in.toInt(), QLocale::LongFormat);
        case DayNameShort:
            return m_turkish.dayName(in.toInt(), QLocale::ShortFormat);
        case DayNameNarrow:
            return m_turkish.dayName(in.toInt(), QLocale::NarrowFormat);
        case StandaloneDayNameLong:
            return m_turkish.standaloneDayName(in.toInt(), QLocale::LongFormat);
        case StandaloneDayNameShort:
            return m_turkish.standaloneDayName(in.toInt(), QLocale::ShortFormat);
        case StandaloneDayNameNarrow:
            return m_turkish.standaloneDayName(in.toInt(), QLocale::NarrowFormat);
        case MonthNameLong:
            return m_turkish.monthName(in.toInt(), QLocale::LongFormat);
        case MonthNameShort:
            return m_turkish.monthName(in.toInt(), QLocale::ShortFormat);
        case MonthNameNarrow:
            return m_turkish.monthName(in.toInt(), QLocale::NarrowFormat);
        case StandaloneMonthNameLong:
            return m_turkish.standaloneMonthName(in.toInt(), QLocale::LongFormat);
        case StandaloneMonthNameShort:
            return m_turkish.standaloneMonthName(in.toInt(), QLocale::ShortFormat);
        case StandaloneMonthNameNarrow:
            return m_turkish.standaloneMonthName(in.toInt(), QLocale::NarrowFormat);
        default:
            return {};
        }
    }

private:
    // Answers come from this locale's own data, never from the system locale being answered for.
    const QLocale m_turkish{QLocale::Turkish, QLocale::Turkey};
};

} // namespace

void Formats::installProgramFormats()
{
    // Constructing a QSystemLocale installs it as the process's system locale.
    static const ProgramLocale programLocale;
    // QLocale::system() is read only after the static above exists, so it reflects ProgramLocale.
    // As default, every QLocale() built later uses these formats. Repeated calls reuse the same
    // static instead of installing another.
    QLocale::setDefault(QLocale::system());
}

QString Formats::monthName(int month)
{
    static const QString names[12] = {
        QStringLiteral("Ocak"),   QStringLiteral("Şubat"),   QStringLiteral("Mart"),
        QStringLiteral("Nisan"),  QStringLiteral("Mayıs"),   QStringLiteral("Haziran"),
        QStringLiteral("Temmuz"), QStringLiteral("Ağustos"), QStringLiteral("Eylül"),
        QStringLiteral("Ekim"),   QStringLiteral("Kasım"),   QStringLiteral("Aralık"),
    };
    // Months outside 1–12, such as 0 or 13, give an empty string instead of reading past the
    // table.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString Formats::money(double value)
{
    // Round half away from zero to the cent before splitting, so 0.005 shows as 0,01.
    const double cents = std::round(std::abs(value) * 100.0);
    // Checking cents as well keeps values such as -0.004, which round to zero cents, from showing
    // as -0,00.
    const bool negative = value < 0 && cents > 0;
    // Example: -1234567.891 becomes 123456789 cents, whole "1234567" and fraction 89; the loop
    // then yields "-1.234.567,89".
    const QString whole = QString::number(std::floor(cents / 100.0), 'f', 0);
    const int fraction = int(std::fmod(cents, 100.0));
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes before each digit whose remaining digit count, itself included, is a multiple
        // of three.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char(',') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

QString Formats::date(const QDate &date)
{
    return date.isValid() ? date.toString(shortDate) : QString();
}

QString Formats::time(const QTime &time, bool withSeconds)
{
    if (!time.isValid())
        return {};
    return time.toString(withSeconds ? longTime : shortTime);
}

std::optional<QDate> Formats::parseDate(const QString &text)
{
    // Day and month may have one or two digits, so both 5.3.2023 and 05.03.2023 are read.
    // Surrounding whitespace is allowed.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(),
                     match.captured(1).toInt());
    // Text with the right shape but no real day, such as 31.02.2023, is rejected here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<double> Formats::parseMoney(const QString &text)
{
    QString value = text.trimmed();
    // Tried first: a dot followed by one or two digits counts as a decimal point, so 12.5 is
    // twelve and a half. 1.250 falls through to the Turkish pattern and means 1250.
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
