/*
 * Loads a worksheet from a file into a sparse grid of cells and turns cells back into text. read()
 * chooses the reader from the file's first bytes and falls back to the suffix only for CSV; the
 * CSV path decodes the bytes, picks a separator from the first record and parses quoted fields
 * into Text cells. setCell keeps only cells with content, keyed by row and column, and ignores
 * positions outside the size limits, so cell() of an unset position gives a default Cell. text()
 * renders each cell kind in the forms SpendingImport's conversions read back.
 */
#include "Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Windows-1254, the Turkish code page: Latin-1 but for 0x80 to 0x9F and six Turkish letters.
QString fromWindows1254(QByteArrayView bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178};
    // Each byte becomes exactly one UTF-16 unit, so the text is sized to the byte count up front
    // and filled in place; bytes outside 0x80 to 0x9F and the six letters below keep their own
    // code.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = quint8(byte);
        char16_t unit = code;
        if (code >= 0x80 && code < 0xA0)
            unit = high[code - 0x80];
        else if (code == 0xD0)
            unit = 0x011E; // Ğ
        else if (code == 0xDD)
            unit = 0x0130; // İ
        else if (code == 0xDE)
            unit = 0x015E; // Ş
        else if (code == 0xF0)
            unit = 0x011F; // ğ
        else if (code == 0xFD)
            unit = 0x0131; // ı
        else if (code == 0xFE)
            unit = 0x015F; // ş
        *out++ = QChar(unit);
    }
    return text;
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark is dropped), else Windows-1254.
QString decodeCsv(const QByteArray &bytes)
{
    // A UTF-8 byte order mark settles the choice without validating the rest.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless decoding of the whole array reports an invalid sequence through hasError(); the
    // bytes are then read again as Windows-1254, which gives a character for every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1254(bytes);
}

// ";" unless the first record has more "," than ";" outside quotes.
QChar csvSeparator(const QString &text)
{
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    // Quotes toggle across the text, so a line break inside a quoted field does not end the first
    // record; a tie, as in "a,b;c", gives ';'.
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u',')
            ++commas;
    }
    return commas > semicolons ? u',' : u';';
}

} // namespace

Spreadsheet Spreadsheet::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("\"%1\" dosyası açılamadı: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // Only the first eight bytes are read: a file with the first signature goes to readXls and one
    // starting with "PK\x03\x04", the zip header of .xlsx, goes to readXlsx, whatever their
    // suffix; the suffix decides only for CSV text.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(fileName);
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(fileName);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return readCsv(fileName);
    throw Error(QStringLiteral("\"%1\" bir Excel çalışma kitabı (.xls, .xlsx) ya da CSV dosyası "
                               "değil.")
                    .arg(QDir::toNativeSeparators(fileName)));
}

Spreadsheet Spreadsheet::readCsv(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("\"%1\" dosyası açılamadı: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return parseCsv(file.readAll());
}

Spreadsheet Spreadsheet::parseCsv(const QByteArray &bytes)
{
    Spreadsheet sheet;
    const QString text = decodeCsv(bytes);
    const QChar separator = csvSeparator(text);
    int row = 1;
    int column = 1;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool recordOpen = false; // the current record has begun
    // A field is stored only when it has text and lies within the limits; fields past
    // maximumColumns or records past maximumRows are dropped while the column still advances.
    const auto endField = [&] {
        if (!field.isEmpty() && row <= maximumRows && column <= maximumColumns)
            sheet.setCell(row, column, Cell{Cell::Text, 0, {}, {}, field});
        field.clear();
        ++column;
    };
    const auto endRecord = [&] {
        endField();
        // The row count follows every record, empty lines too, so a blank line still counts toward
        // rowCount(), capped at maximumRows.
        sheet.setRowCount(std::min(row, maximumRows));
        ++row;
        column = 1;
        recordOpen = false;
    };
    // Outside quotes a quote opens quoting only at the start of a field, so a"b keeps its quote;
    // after a closing quote further characters join the same field, as "ab"c gives abc.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote is one literal quote, and separators and line
                // breaks belong to the field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        recordOpen = true;
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // A CRLF pair is one break; a lone CR or LF also ends the record.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
        } else {
            field += c;
        }
    }
    // A last record without a trailing line break is still stored, and an unterminated quote keeps
    // what was gathered.
    if (recordOpen || quoted)
        endRecord();
    return sheet;
}

Spreadsheet::Cell Spreadsheet::cell(int row, int column) const
{
    return m_cells.value(key(row, column));
}

void Spreadsheet::setCell(int row, int column, Cell cell)
{
    // Positions outside 1 to maximumRows and 1 to maximumColumns are ignored without an error.
    if (row < 1 || column < 1 || row > maximumRows || column > maximumColumns)
        return;
    setRowCount(row);
    // An Empty cell or an empty text is removed rather than stored, so m_cells holds only cells
    // with content.
    if (cell.kind == Cell::Empty || (cell.kind == Cell::Text && cell.text.isEmpty()))
        m_cells.remove(key(row, column));
    else
        m_cells.insert(key(row, column), std::move(cell));
}

QString Spreadsheet::text(const Cell &cell)
{
    switch (cell.kind) {
    case Cell::Empty:
        return {};
    case Cell::Number: {
        // Fifteen significant digits with a decimal comma: 1234.5 gives "1234,5" and 0.1 gives
        // "0,1", the amount form convert reads.
        QString number = QString::number(cell.number, 'g', 15);
        number.replace(u'.', u',');
        return number;
    }
    case Cell::Date:
        return cell.date.toString(QStringLiteral("dd.MM.yyyy"));
    case Cell::Time:
        return cell.time.toString(QStringLiteral("HH:mm:ss"));
    case Cell::DateTime:
        return cell.date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
               cell.time.toString(QStringLiteral("HH:mm:ss"));
    case Cell::Text:
        return cell.text;
    case Cell::Boolean:
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QString Spreadsheet::columnLetters(int column)
{
    QString letters;
    // Bijective base 26: 1 gives "A", 26 gives "Z", 28 gives "AB" (28 gives 'B', then (28-1)/26 =
    // 1 gives 'A'); 0 or less gives an empty text.
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}
