/*
 * Reads the first worksheet of an .xlsx zip file by walking several of its XML parts in a fixed
 * order. xl/workbook.xml gives the date system and the relation id of the first sheet, and
 * xl/_rels/workbook.xml.rels turns that id into the path of the sheet. xl/sharedStrings.xml gives
 * the texts that cells point to by index, and xl/styles.xml tells, for each cell format index,
 * whether a number is shown as a number, a date, a time or both. The worksheet is read last,
 * because every cell needs the strings, the formats and the date system. XlsxFile wraps the zip
 * and turns any open, entry or XML failure into one Spreadsheet::Error.
 */
#include "Spreadsheet.h"

#include <QDir>
#include <QXmlStreamReader>
#include <cmath>
#include <quazip.h>
#include <quazipfile.h>
#include <vector>

namespace {

using Cell = Spreadsheet::Cell;

QString notReadable(const QString &fileName)
{
    return QStringLiteral("\"%1\" okunamadı: dosya bozuk ya da bir Excel çalışma kitabı (.xlsx) "
                          "değil.")
        .arg(QDir::toNativeSeparators(fileName));
}

// What a number format makes of a number: a number, or a date, a time or both.
enum class Shown
{
    Number,
    Date,
    Time,
    DateTime
};

// Built-in number format ids that carry no code in styles.xml: the ids in the listed ranges show
// dates, times or, for id 22, a date with a time; any other id shows a number.
Shown builtInFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return Shown::Time;
    if (id == 22)
        return Shown::DateTime;
    return Shown::Number;
}

// Reads a format code's first section without its quoted texts, escaped characters, fill and
// padding characters and bracketed colours and conditions: d and y mark a date, h and s a time,
// m a month unless the code also holds a time.
Shown customFormat(const QString &code)
{
    bool day = false;
    bool month = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u';')
            break;
        // Skips a quoted text up to its closing quote; an unclosed quote ends the scan.
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // An escaped character, or the character after a padding or fill mark, is skipped so
            // that, for example, \d does not count as a date.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                break;
            // Brackets hold a colour, a condition or a locale, and in that case nothing is marked;
            // or they hold an elapsed-time unit such as [h], [mm] or [ss], and then time is
            // marked. In the format [h]:mm, the brackets mark time, and the m that follows is then
            // not taken as a month.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (inside.startsWith(u'h') || inside.startsWith(u'm') || inside.startsWith(u's'))
                time = time || !inside.startsWith(u'm') || inside == QLatin1String("mm") ||
                       inside == QLatin1String("m");
            i = end;
        } else if (c == u'd' || c == u'y') {
            day = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    // A code containing "General" anywhere counts as a number, even after the date and time
    // letters have been scanned.
    if (code.contains(QLatin1String("general"), Qt::CaseInsensitive))
        return Shown::Number;
    // For example, dd.mm.yyyy gives day and month, so Date; hh:mm gives time, so its m is not a
    // month, so Time; dd.mm.yyyy hh:mm gives DateTime.
    const bool date = day || (month && !time);
    if (date && time)
        return Shown::DateTime;
    if (date)
        return Shown::Date;
    return time ? Shown::Time : Shown::Number;
}

// A serial day number as a date, a time or both. The 1900 system counts 1 for 1 January 1900
// and, as the program that made it, has a 29 February 1900 (60), which is read as 28 February.
Cell dateCell(double serial, Shown shown, bool system1904)
{
    Cell cell;
    // Negative, non-finite and very large serials stay as plain numbers rather than being turned
    // into dates.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) {
        cell.kind = Cell::Number;
        cell.number = serial;
        return cell;
    }
    // The whole part counts days and the fraction is the time of day; for example, 45000.5 gives
    // day 45000 at 12:00:00.
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    // A fraction that rounds up to a full day moves to midnight of the next day, so the time never
    // reaches 24:00.
    if (seconds >= 86400) {
        ++days;
        seconds = 0;
    }
    // For the 1900 system, serial 1 maps to 1 January 1900 and serial 61 maps to 1 March 1900,
    // while 60 is read as 59, i.e. 28 February. For the 1904 system, serial 0 is 1 January 1904.
    if (system1904)
        cell.date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        cell.date = QDate(1899, 12, 30).addDays(days);
    else
        cell.date = QDate(1899, 12, 31).addDays(days == 60 ? 59 : days);
    cell.time = QTime(0, 0).addSecs(int(seconds));
    cell.kind = shown == Shown::Date   ? Cell::Date
                : shown == Shown::Time ? Cell::Time
                                       : Cell::DateTime;
    // The part that the format does not show is cleared, so a Date cell carries no time and a Time
    // cell carries no date.
    if (cell.kind == Cell::Date)
        cell.time = {};
    if (cell.kind == Cell::Time)
        cell.date = {};
    return cell;
}

// The text of an element's <t> children, leaving out phonetic runs (<rPh>); the reader stands
// on the element's start and ends on its end.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    const QString name = xml.name().toString();
    // Counts nested phonetic runs, so that <t> elements inside them are skipped.
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            // The end of the element with the starting name ends the read; the end tags of the <t>
            // elements were already consumed by readElementText.
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == name)
                break;
        }
    }
    return text;
}

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// "C12" as row 12, column 3; false for anything else.
bool parseReference(QStringView reference, int &row, int &column)
{
    // For example, "C12" reads the letter C as column 3 and then "12" as row 12; "AA1" gives
    // column 26 + 1 = 27.
    int letters = 0;
    column = 0;
    while (letters < reference.size() && reference.at(letters).isLetter()) {
        const char16_t c = reference.at(letters).toUpper().unicode();
        // Stopping once the column already exceeds the maximum keeps the next multiplication from
        // overflowing; a letter outside A to Z, such as an accented letter, is refused.
        if (c < u'A' || c > u'Z' || column > Spreadsheet::maximumColumns)
            return false;
        column = column * 26 + (c - u'A' + 1);
        ++letters;
    }
    bool ok = false;
    // The rest must be a number in range, so a reference with no digits, such as "C", fails.
    row = reference.mid(letters).toInt(&ok);
    return letters > 0 && ok && row >= 1 && row <= Spreadsheet::maximumRows && column >= 1 &&
           column <= Spreadsheet::maximumColumns;
}

// Owns the zip file for the whole read; only one entry is read at a time, each through its own
// QuaZipFile.
class XlsxFile
{
public:
    explicit XlsxFile(const QString &fileName)
        : m_fileName(fileName)
        , m_zip(fileName)
    {}

    void open()
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            fail();
    }
    // Opens an entry for reading; false when the file holds no such entry.
    bool openEntry(QuaZipFile &entry, const QString &name)
    {
        // Entry names are compared without regard to case.
        if (!m_zip.setCurrentFile(name, QuaZip::csInsensitive))
            return false;
        entry.setZip(&m_zip);
        if (!entry.open(QIODevice::ReadOnly))
            fail();
        return true;
    }
    // Every failure in the file gives the same refusal text for the file name.
    [[noreturn]] void fail() const { throw Spreadsheet::Error(notReadable(m_fileName)); }
    void check(const QXmlStreamReader &xml) const
    {
        if (xml.hasError())
            fail();
    }

private:
    QString m_fileName;
    QuaZip m_zip;
};

} // namespace

Spreadsheet Spreadsheet::readXlsx(const QString &fileName)
{
    XlsxFile file(fileName);
    file.open();

    // The workbook: its date system and the relation id of its first worksheet.
    bool system1904 = false;
    // Only the id of the first <sheet> element is kept.
    QString sheetId;
    {
        QuaZipFile entry;
        if (!file.openEntry(entry, QStringLiteral("xl/workbook.xml")))
            file.fail();
        QXmlStreamReader xml(&entry);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString value = attribute(xml, QLatin1String("date1904"));
                // The workbook uses the 1904 date system only when date1904 is "1" or "true"; if
                // the attribute is missing or has any other value, it uses the 1900 system.
                system1904 = value == QLatin1String("1") || value == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetId.isEmpty()) {
                sheetId = attribute(xml, QLatin1String("id"));
            }
        }
        file.check(xml);
    }

    // This path is used when the workbook names no sheet id, when the relations part is missing,
    // or when no relation matches the id.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    {
        QuaZipFile entry;
        if (!sheetId.isEmpty() &&
            file.openEntry(entry, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            QXmlStreamReader xml(&entry);
            while (!xml.atEnd() && !xml.hasError()) {
                if (xml.readNext() == QXmlStreamReader::StartElement &&
                    xml.name() == QLatin1String("Relationship") &&
                    attribute(xml, QLatin1String("Id")) == sheetId) {
                    const QString target = attribute(xml, QLatin1String("Target"));
                    sheetPath =
                        target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                }
            }
            file.check(xml);
        }
    }

    // Shared strings are indexed in the order of their <si> elements, which is the index that
    // cells of type "s" use.
    QStringList strings;
    {
        QuaZipFile entry;
        if (file.openEntry(entry, QStringLiteral("xl/sharedStrings.xml"))) {
            QXmlStreamReader xml(&entry);
            while (!xml.atEnd() && !xml.hasError()) {
                if (xml.readNext() == QXmlStreamReader::StartElement &&
                    xml.name() == QLatin1String("si"))
                    strings.append(elementText(xml));
            }
            file.check(xml);
        }
    }

    // What each cell format shows its numbers as.
    std::vector<Shown> cellFormats;
    {
        QuaZipFile entry;
        if (file.openEntry(entry, QStringLiteral("xl/styles.xml"))) {
            // Custom codes by their numFmtId; an id with a custom code overrides the built-in
            // meaning of the same id, but only for <xf> elements read after its <numFmt>.
            QHash<int, Shown> custom;
            bool inCellFormats = false;
            QXmlStreamReader xml(&entry);
            while (!xml.atEnd() && !xml.hasError()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == QLatin1String("numFmt")) {
                        custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                                      customFormat(attribute(xml, QLatin1String("formatCode"))));
                    } else if (xml.name() == QLatin1String("cellXfs")) {
                        inCellFormats = true;
                    } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
                        // The position of an <xf> within <cellXfs> is the style index that a
                        // cell's "s" attribute refers to; <xf> elements outside <cellXfs> are
                        // ignored.
                        const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                        cellFormats.push_back(custom.value(id, builtInFormat(id)));
                    }
                } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                    inCellFormats = false;
                }
            }
            file.check(xml);
        }
    }

    Spreadsheet sheet;
    QuaZipFile entry;
    if (!file.openEntry(entry, sheetPath))
        file.fail();
    QXmlStreamReader xml(&entry);
    int row = 0;
    int column = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int number = attribute(xml, QLatin1String("r")).toInt(&ok);
            // A row with no number follows the previous row; row numbers outside 1 to maximumRows
            // refuse the file.
            row = ok ? number : row + 1;
            if (row < 1 || row > maximumRows)
                file.fail();
            sheet.setRowCount(row);
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        // A cell with no reference takes the next column after the previous cell of its row. A
        // reference sets both the row and the column, and it can name a row other than that of the
        // enclosing <row>.
        const QString reference = attribute(xml, QLatin1String("r"));
        int cellRow = row;
        if (reference.isEmpty()) {
            ++column;
        } else if (!parseReference(reference, cellRow, column)) {
            file.fail();
        }
        if (cellRow < 1 || column < 1 || column > maximumColumns)
            file.fail();
        const QString type = attribute(xml, QLatin1String("t"));
        // A missing or unreadable style attribute gives 0, which is the first cell format.
        const qsizetype style = attribute(xml, QLatin1String("s")).toLongLong();
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = elementText(xml);
                    hasInline = true;
                } else {
                    // Skips any other child, such as a formula, so that its text is not taken for
                    // the value.
                    xml.skipCurrentElement();
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        file.check(xml);

        Cell cell;
        // A shared-string cell with no value stays empty; an index outside the shared strings
        // refuses the file.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!value.isEmpty()) {
                if (!ok || index < 0 || index >= strings.size())
                    file.fail();
                cell.kind = Cell::Text;
                cell.text = strings.at(index);
            }
        } else if (type == QLatin1String("inlineStr") || hasInline) {
            cell.kind = Cell::Text;
            cell.text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell.kind = Cell::Text;
            cell.text = value;
        } else if (type == QLatin1String("b")) {
            // A truth value is true only for "1"; any other non-empty value reads as false.
            if (!value.isEmpty()) {
                cell.kind = Cell::Boolean;
                cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
            }
        } else if (type == QLatin1String("d")) {
            // An ISO stamp such as 2024-03-05T14:30:00 is split into its first 10 characters for
            // the date and the 8 characters after the separator for the time. A stamp of 11
            // characters or fewer has no time part.
            const QString trimmed = value.trimmed();
            if (!trimmed.isEmpty()) {
                cell.date = QDate::fromString(trimmed.left(10), Qt::ISODate);
                if (trimmed.size() > 11)
                    cell.time = QTime::fromString(trimmed.mid(11, 8), Qt::ISODate);
                if (!cell.date.isValid() || (trimmed.size() > 11 && !cell.time.isValid()))
                    file.fail();
                cell.kind = cell.time.isValid() ? Cell::DateTime : Cell::Date;
            }
        } else if (!value.trimmed().isEmpty()) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok)
                file.fail();
            // Without a cell format that marks a date or time, including a style index beyond the
            // formats read, the value stays a number.
            const Shown shown = style >= 0 && size_t(style) < cellFormats.size()
                                    ? cellFormats[size_t(style)]
                                    : Shown::Number;
            if (shown == Shown::Number) {
                cell.kind = Cell::Number;
                cell.number = number;
            } else {
                cell = dateCell(number, shown, system1904);
            }
        }
        // Cells that end up empty are passed on as well, so they are stored through setCell like
        // any other cell.
        sheet.setCell(cellRow, column, std::move(cell));
    }
    file.check(xml);
    return sheet;
}
