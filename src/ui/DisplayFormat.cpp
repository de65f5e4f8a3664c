/*
 * Turns a display pattern either into a Qt date/time pattern or into up to three number sections
 * (positive; negative; zero). Values are then shown as text with ',' as the decimal separator and
 * '.' grouping thousands, and the same pattern can be written back as a spreadsheet number format.
 * The constructor decides once: a pattern with date or time letters and no 0 or # outside quotes
 * becomes m_qtDateTime, and anything else is split into sections that parseSection reads.
 * format(QVariant) dispatches on the value's type, format(double) picks the section, and
 * formatNumber renders it.
 */
#include "DisplayFormat.h"

#include "data/Formats.h"

#include <QDateTime>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits at ";" outside quotes.
QStringList sectionsOf(const QString &pattern)
{
    // Quote characters stay in the section for parseSection and unquoted to see. An unclosed quote
    // runs to the end and hides any later ';'. For example, `0;"x;y"` gives `0` and `"x;y"`.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Copies text, dropping the quotes around quoted parts.
QString unquoted(const QString &text)
{
    // A quote of the other kind inside a quoted part is kept as text: 'a"b' gives a"b.
    QString result;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                result += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            result += c;
        }
    }
    return result;
}

// The pattern in Qt's date and time letters, or nothing when it is not a date or time pattern.
QString qtDateTimePattern(const QString &pattern)
{
    QString result;
    bool anyField = false;
    // afterHour makes an m run after an hour run mean minutes. A day, year or second run clears
    // it.
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        // Quoted text is copied in Qt's single quotes. An unclosed quote takes the rest of the
        // pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const QString literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            result += QLatin1Char('\'') + literal + QLatin1Char('\'');
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // Any 0 or # outside quotes makes this a number pattern, even after date letters.
        if (isPlaceholder(c))
            return {};
        // Runs are counted without regard to case, so "dD" is one run of two.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        const QString repeat(run, lower);
        if (lower == QLatin1Char('d')) {
            result += repeat;
            anyField = true;
            afterHour = false;
        } else if (lower == QLatin1Char('y')) {
            // Runs of one or two become yy; longer runs become yyyy, so "yyy" becomes yyyy.
            result += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            anyField = true;
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            // "dd.mm.yyyy" becomes "dd.MM.yyyy", while "hh:mm" becomes "HH:mm".
            result += afterHour ? repeat : QString(run, QLatin1Char('M'));
            anyField = true;
        } else if (lower == QLatin1Char('n')) {
            // n always means minutes, whatever came before it.
            result += QString(run, QLatin1Char('m'));
            anyField = true;
        } else if (lower == QLatin1Char('h')) {
            result += QString(run, QLatin1Char('H'));
            anyField = true;
            afterHour = true;
        } else if (lower == QLatin1Char('s')) {
            result += repeat;
            anyField = true;
            afterHour = false;
        } else if (c == QLatin1Char('/')) {
            result += QString(run, QLatin1Char('.'));
        } else if (c.isLetter()) {
            result += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        } else {
            result += QString(run, c);
        }
        i += run;
    }
    // A pattern made only of literals is not a date pattern.
    return anyField ? result : QString();
}

QString grouped(const QString &digits)
{
    // Puts a '.' before every third digit counted from the right: "1234567" becomes "1.234.567".
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += QLatin1Char('.');
        result += digits.at(i);
    }
    return result;
}

// A literal of a spreadsheet number format: in quotes, a quote itself escaped outside them.
QString quotedLiteral(const QString &text)
{
    // Empty text gives nothing rather than an empty pair of quotes. An inner quote closes the
    // literal, adds \" and reopens it: a"b becomes "a"\""b".
    if (text.isEmpty())
        return {};
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            result += QStringLiteral("\"\\\"\"");
        else
            result += c;
    }
    return result + QLatin1Char('"');
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern)
    : m_pattern(pattern)
{
    // An empty pattern leaves both the date pattern and the sections empty, so values show in
    // their plain form.
    if (pattern.isEmpty())
        return;
    m_qtDateTime = qtDateTimePattern(pattern);
    if (!m_qtDateTime.isEmpty())
        return;
    // Sections past the third are ignored.
    for (const QString &section : sectionsOf(pattern).mid(0, 3))
        m_sections.push_back(parseSection(section));
}

DisplayFormat::Section DisplayFormat::parseSection(const QString &text)
{
    // The number is the span from the first of "0#,." to the last "0" or "#", outside quotes.
    qsizetype first = -1;
    qsizetype last = -1;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && first < 0) {
            first = i;
        }
    }
    Section section;
    // A section without placeholders is all text, and it is shown as that text for every value.
    if (first < 0 || last < 0) {
        section.prefix = unquoted(text);
        return section;
    }
    section.hasNumber = true;
    section.prefix = unquoted(text.left(first));
    section.suffix = unquoted(text.mid(last + 1));
    // In the span, ',' turns grouping on and '.' starts decimals. Integer '0's count as required
    // digits; in decimals every placeholder counts, and the last '0' sets requiredDecimals. For
    // example, "#,##0.0#" gives grouping, integerDigits 1, decimals 2 and requiredDecimals 1.
    section.integerDigits = 0;
    bool inDecimals = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(','))
            section.grouping = true;
        else if (c == QLatin1Char('.'))
            inDecimals = true;
        else if (c == QLatin1Char('0') && !inDecimals)
            ++section.integerDigits;
        else if (isPlaceholder(c) && inDecimals) {
            ++section.decimals;
            if (c == QLatin1Char('0'))
                section.requiredDecimals = section.decimals;
        }
    }
    return section;
}

QString DisplayFormat::formatNumber(const Section &section, double absolute)
{
    if (!section.hasNumber)
        return section.prefix;
    // Rounds once at the section's decimals, then splits the rounded integer into whole and
    // fraction. With "#,##0.0#" and 1234.5: scaled is 123450, whole is "1234" and fraction is
    // "50", trimmed to "5". The result is "1.234,5".
    const double scale = std::pow(10.0, section.decimals);
    const double scaled = std::round(absolute * scale);
    QString whole = QString::number(std::floor(scaled / scale), 'f', 0);
    QString fraction;
    if (section.decimals > 0) {
        fraction = QStringLiteral("%1").arg(qint64(std::fmod(scaled, scale)), section.decimals, 10,
                                            QLatin1Char('0'));
        while (fraction.size() > section.requiredDecimals && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    // With no required integer digit, a zero whole part is dropped: "#.00" shows 0.5 as ",50".
    if (whole == QLatin1String("0") && section.integerDigits == 0)
        whole.clear();
    // Required digits pad with zeros: "00" shows 7 as "07".
    while (whole.size() < section.integerDigits)
        whole.prepend(QLatin1Char('0'));
    if (section.grouping)
        whole = grouped(whole);
    QString result = section.prefix + whole;
    if (!fraction.isEmpty())
        result += QLatin1Char(',') + fraction;
    return result + section.suffix;
}

QString DisplayFormat::plainNumber(double value)
{
    // Whole numbers below 10^15 show without decimals. Other values use up to 15 significant
    // digits with ',' as the decimal point: 2.5 becomes "2,5".
    if (std::abs(value) < 1e15 && value == std::floor(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DisplayFormat::format(double value) const
{
    if (m_sections.empty())
        return plainNumber(value);
    const Section &positive = m_sections.front();
    const double absolute = std::abs(value);
    // A value that rounds to zero counts as zero: no "-0,00".
    const double shown = std::round(absolute * std::pow(10.0, positive.decimals));
    // A negative value uses the second section on its absolute value, and that section's text
    // supplies any sign. With one section, '-' goes after the prefix: "0.00" shows -3.456 as
    // "-3,46".
    if (value < 0 && shown > 0) {
        if (m_sections.size() >= 2)
            return formatNumber(m_sections[1], absolute);
        QString text = formatNumber(positive, absolute);
        return text.insert(positive.prefix.size(), QLatin1Char('-'));
    }
    // Zero, or a value that rounds to zero at the positive section's decimals, takes the third
    // section when there is one.
    if ((value == 0 || shown == 0) && m_sections.size() >= 3)
        return formatNumber(m_sections[2], 0);
    return formatNumber(positive, absolute);
}

QString DisplayFormat::format(const QVariant &value) const
{
    // Null and invalid values show as empty text.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Without a date pattern, dates and times use the Formats helpers, and a date-time joins
        // both with a space.
        return m_qtDateTime.isEmpty() ? Formats::date(value.toDate())
                                      : value.toDate().toString(m_qtDateTime);
    case QMetaType::QTime:
        return m_qtDateTime.isEmpty() ? Formats::time(value.toTime())
                                      : value.toTime().toString(m_qtDateTime);
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        return m_qtDateTime.isEmpty()
                   ? Formats::date(stamp.date()) + QLatin1Char(' ') + Formats::time(stamp.time())
                   : stamp.toString(m_qtDateTime);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers without sections are printed from toLongLong, so they are not rounded through a
        // double.
        if (m_sections.empty())
            return QString::number(value.toLongLong());
        return format(value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return format(value.toDouble());
    default:
        // Other types, strings included, show their QVariant text, and the pattern is not applied.
        return value.toString();
    }
}

QString DisplayFormat::spreadsheetSection(const Section &section)
{
    if (!section.hasNumber)
        return quotedLiteral(section.prefix);
    QString digits;
    if (section.grouping) {
        // "#,##0": a separator between placeholders turns grouping on; the last
        // integerDigits placeholders are required digits.
        const int places = std::max(section.integerDigits, 4);
        QString placeholders(places, QLatin1Char('#'));
        for (int i = 0; i < section.integerDigits; ++i)
            placeholders[places - 1 - i] = QLatin1Char('0');
        digits = placeholders.left(1) + QLatin1Char(',') + placeholders.mid(1);
    } else {
        // Without grouping, the required digits are written as zeros, or as a single '#' when
        // there are none.
        digits = section.integerDigits > 0 ? QString(section.integerDigits, QLatin1Char('0'))
                                           : QStringLiteral("#");
    }
    // Required decimals become '0' and the rest become '#': decimals 2 with requiredDecimals 1
    // gives ".0#".
    if (section.decimals > 0)
        digits += QLatin1Char('.') + QString(section.requiredDecimals, QLatin1Char('0')) +
                  QString(section.decimals - section.requiredDecimals, QLatin1Char('#'));
    return quotedLiteral(section.prefix) + digits + quotedLiteral(section.suffix);
}

QString DisplayFormat::spreadsheetFormat() const
{
    if (!m_qtDateTime.isEmpty()) {
        // From Qt's letters (d, M, yy/yyyy, H, m, s, quoted literals): months and hours in
        // the spreadsheet's lower case; minutes stay "m" after an hour, which is where the
        // spreadsheet reads "m" as minutes.
        QString result;
        // "dd.MM.yyyy HH:mm" becomes "dd.mm.yyyy hh:mm". After a literal, i stays on its closing
        // quote for the loop's ++i.
        for (qsizetype i = 0; i < m_qtDateTime.size(); ++i) {
            const QChar c = m_qtDateTime.at(i);
            if (c == QLatin1Char('\'')) {
                const qsizetype end = m_qtDateTime.indexOf(QLatin1Char('\''), i + 1);
                result += quotedLiteral(m_qtDateTime.mid(i + 1, end < 0 ? -1 : end - i - 1));
                i = end < 0 ? m_qtDateTime.size() : end;
            } else if (c == QLatin1Char('M') || c == QLatin1Char('H')) {
                result += c.toLower();
            } else {
                result += c;
            }
        }
        return result;
    }
    // Sections are joined with ';' in their positive;negative;zero order. With no sections the
    // result is an empty string.
    QStringList sections;
    for (const Section &section : m_sections)
        sections << spreadsheetSection(section);
    return sections.join(QLatin1Char(';'));
}
