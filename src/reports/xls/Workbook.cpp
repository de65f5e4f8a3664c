/*
 * Encodes worksheets as BIFF8 records and hands them to the compound-file writer as a single
 * "Workbook" stream. A sheet appends each cell as a finished record to its own buffer, while texts
 * and cell formats are registered with the owning Workbook, which assigns shared string indices
 * and XF numbers on first use. When written, workbookStream sorts each sheet's cells if needed,
 * counts the text cells, builds the globals (fonts, formats, XFs, sheet entries, string table) and
 * patches each sheet entry with the offset of its sheet. The result is returned as separate
 * pieces, so cell buffers are never copied into one array.
 */
#include "Workbook.h"

#include "CompoundFile.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Xls {

namespace {

// The largest data part of one record; longer content must go on in continuation records.
constexpr int maximumRecordData = 8224;

// Little-endian record builder.
class Bytes
{
public:
    Bytes &u8(quint8 value)
    {
        m_data.append(char(value));
        return *this;
    }
    Bytes &u16(quint16 value)
    {
        char buffer[2];
        qToLittleEndian(value, buffer);
        m_data.append(buffer, 2);
        return *this;
    }
    Bytes &u32(quint32 value)
    {
        char buffer[4];
        qToLittleEndian(value, buffer);
        m_data.append(buffer, 4);
        return *this;
    }
    Bytes &f64(double value)
    {
        char buffer[8];
        qToLittleEndian(value, buffer);
        m_data.append(buffer, 8);
        return *this;
    }
    Bytes &utf16(const QString &text)
    {
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

// Writes the type and the data length as two little-endian 16-bit values, then the data.
void record(QByteArray &stream, quint16 type, const QByteArray &data)
{
    Bytes header;
    header.u16(type).u16(quint16(data.size()));
    stream += header.data();
    stream += data;
}

QByteArray bof(quint16 kind)
{
    Bytes data;
    data.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    return data.data();
}

QByteArray font(bool bold)
{
    Bytes data;
    data.u16(200)
        .u16(0)
        .u16(0x7FFF)
        .u16(bold ? 700 : 400)
        .u16(0)
        .u8(0)
        .u8(0)
        .u8(162 /* Turkish charset */)
        .u8(0);
    // The name length is a character count followed by an option byte of 0, so the name is written
    // as 8-bit Latin-1.
    const QString name = QStringLiteral("Arial");
    data.u8(quint8(name.size())).u8(0);
    QByteArray result = data.data();
    result += name.toLatin1();
    return result;
}

QByteArray format(quint16 index, const QString &text)
{
    Bytes data;
    // An option byte of 1 followed by UTF-16, so a format text may hold Turkish letters.
    data.u16(index).u16(quint16(text.size())).u8(1).utf16(text);
    return data.data();
}

QByteArray styleXf()
{
    Bytes data;
    data.u16(0).u16(0).u16(0xFFF5).u8(0x20).u8(0).u8(0).u8(0xF4).u32(0).u32(0).u16(0x20C0);
    return data.data();
}

QByteArray cellXf(quint16 fontIndex, quint16 formatIndex)
{
    Bytes data;
    data.u16(fontIndex)
        .u16(formatIndex)
        .u16(0x0001)
        .u8(0x20)
        .u8(0)
        .u8(0)
        .u8(0xFC)
        .u32(0)
        .u32(0)
        .u16(0x20C0);
    return data.data();
}

// Custom number formats are numbered from 164, as Excel numbers them.
constexpr quint16 firstCustomFormat = 164;
// XF 15 is the default cell format; the cell formats the workbook makes follow from 16.
constexpr quint16 firstCellFormat = 16;

constexpr quint16 labelSstRecord = 0x00FD;
constexpr quint16 rkRecord = 0x027E;
constexpr quint16 numberRecord = 0x0203;
constexpr quint16 blankRecord = 0x0201;

// A number as an RK value (a 30-bit integer, or one hundredth of it, or a double whose lower
// 34 bits are zero) when it is exactly that: four bytes in place of eight, which a long list
// of amounts in whole kuruş always is.
bool rkValue(double value, quint32 &rk)
{
    constexpr double limit = 536870912.0; // 2^29
    if (std::isfinite(value)) {
        // An integer in range gets 2 in the low bits: 1234 becomes (1234 << 2) | 2 = 4938.
        if (value == std::floor(value) && value >= -limit && value < limit) {
            rk = (quint32(qint32(value)) << 2) | 2U;
            return true;
        }
        // Otherwise a value with an exact hundredths form gets 3: 12.5 gives 1250, and 1250 /
        // 100.0 == 12.5, so rk = (1250 << 2) | 3 = 5003.
        const double hundredths = std::round(value * 100.0);
        if (hundredths >= -limit && hundredths < limit && hundredths / 100.0 == value) {
            rk = (quint32(qint32(hundredths)) << 2) | 3U;
            return true;
        }
    }
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // A double qualifies when its low 34 bits are zero: its top 30 bits are kept, and the two low
    // bits of rk, being bits 32 and 33 of the double, are then zero.
    if ((bits & 0x3FFFFFFFFULL) == 0) {
        rk = quint32(bits >> 32);
        return true;
    }
    return false;
}

QString builtInFormat(Workbook::NumberFormat format)
{
    switch (format) {
    case Workbook::General:
        return {};
    case Workbook::Amount:
        return QStringLiteral("#,##0.00");
    case Workbook::Integer:
        return QStringLiteral("#,##0");
    case Workbook::Date:
        return QStringLiteral("dd.mm.yyyy");
    case Workbook::Time:
        return QStringLiteral("hh:mm:ss");
    case Workbook::DateTime:
        return QStringLiteral("dd.mm.yyyy hh:mm:ss");
    }
    return {};
}

// Day numbers count from 30.12.1899 (the 1900 date system as Excel reads it after February 1900).
double dayNumber(const QDate &date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

double dayFraction(const QTime &time)
{
    // Noon is 43200000 ms, which is 0.5 of a day.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// The shared string table, split into CONTINUE records at 8224 bytes. A string's header never
// splits; its characters may, and each continuation then starts with its option byte again.
// EXTSST follows: where every eighth (or more) string starts, for readers that seek.
void writeSst(QByteArray &stream, const QStringList &strings, quint32 total)
{
    std::vector<QByteArray> records;
    // (record index, offset of the string's header in that record's data)
    std::vector<std::pair<size_t, qsizetype>> starts;
    Bytes first;
    first.u32(total).u32(quint32(strings.size()));
    QByteArray current = first.data();
    for (const QString &text : strings) {
        // A string's 3-byte header (length, option byte) must fit whole; otherwise the record is
        // closed first.
        if (current.size() + 3 > maximumRecordData) {
            records.push_back(current);
            current.clear();
        }
        // Taken before the header is appended, so the offset points at the header.
        starts.emplace_back(records.size(), current.size());
        Bytes header;
        header.u16(quint16(text.size())).u8(1);
        current += header.data();
        qsizetype written = 0;
        while (written < text.size()) {
            // Room is counted in characters of two bytes each.
            const qsizetype room = (maximumRecordData - current.size()) / 2;
            if (room <= 0) {
                records.push_back(current);
                // The continued string starts its new record with the option byte again.
                current = QByteArray(1, char(1));
                continue;
            }
            const qsizetype count = std::min(room, text.size() - written);
            Bytes chars;
            chars.utf16(text.mid(written, count));
            current += chars.data();
            written += count;
        }
    }
    records.push_back(current);

    std::vector<qsizetype> recordStarts; // stream offset of each record's header
    for (size_t i = 0; i < records.size(); ++i) {
        recordStarts.push_back(stream.size());
        // The first record carries the SST type and the rest carry the continuation type.
        record(stream, i == 0 ? 0x00FC : 0x003C, records[i]);
    }

    // At most 128 buckets of at least 8 strings.
    const qsizetype perBucket = std::max<qsizetype>(8, (strings.size() + 127) / 128);
    Bytes extsst;
    extsst.u16(quint16(perBucket));
    for (qsizetype i = 0; i < strings.size(); i += perBucket) {
        const auto [recordIndex, offset] = starts[size_t(i)];
        // Each entry gives the header's absolute stream position (the record start, its 4-byte
        // record header, then the offset) and its position within the record counting that header.
        extsst.u32(quint32(recordStarts[recordIndex] + 4 + offset)).u16(quint16(4 + offset)).u16(0);
    }
    record(stream, 0x00FF, extsst.data());
}

QString cleanSheetName(const QString &name)
{
    // A name like "Ocak/Şubat" becomes "Ocak_Şubat"; a name that is empty after trimming becomes
    // "Sayfa".
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString clean = name;
    clean.replace(forbidden, QStringLiteral("_"));
    clean = clean.trimmed().left(31);
    return clean.isEmpty() ? QStringLiteral("Sayfa") : clean;
}

} // namespace

Workbook::Sheet::Sheet(Workbook &workbook, const QString &name)
    : m_workbook(&workbook)
    , m_name(name)
{}

void Workbook::Sheet::addCell(int row, int column, quint16 type, const char *data, int size)
{
    // A BIFF8 sheet ends at row 65536 and column 256: longer lists go on further sheets.
    if (row < 0 || column < 0 || row >= maximumRows || column >= maximumColumns)
        return;
    // Any cell at or before the previous one, including the same cell set again, marks the sheet
    // for sorting at write time.
    if (row < m_lastSetRow || (row == m_lastSetRow && column <= m_lastSetColumn))
        m_inOrder = false;
    m_lastSetRow = row;
    m_lastSetColumn = column;
    m_maxRow = std::max(m_maxRow, row);
    m_maxColumn = std::max(m_maxColumn, column);
    // Each stored record is type, length, row and column. The length counts the row and column
    // too, so 4 + size data bytes follow the 4-byte header; orderedCells and workbookStream step
    // through the buffer by this length.
    char header[8];
    qToLittleEndian(type, header);
    qToLittleEndian(quint16(4 + size), header + 2);
    qToLittleEndian(quint16(row), header + 4);
    qToLittleEndian(quint16(column), header + 6);
    m_cells.append(header, 8);
    m_cells.append(data, size);
}

void Workbook::Sheet::setText(int row, int column, const QString &text, bool bold)
{
    setText(row, column, text, m_workbook->style(General, bold));
}

void Workbook::Sheet::setNumber(int row, int column, double value, NumberFormat numberFormat,
                                bool bold)
{
    setNumber(row, column, value, m_workbook->style(numberFormat, bold));
}

void Workbook::Sheet::setDate(int row, int column, const QDate &date, bool bold)
{
    setDate(row, column, date, m_workbook->style(Date, bold));
}

void Workbook::Sheet::setBlank(int row, int column)
{
    char data[2];
    // XF 15 is the default cell format.
    qToLittleEndian(quint16(15), data);
    addCell(row, column, blankRecord, data, 2);
}

void Workbook::Sheet::setText(int row, int column, const QString &text, Style style)
{
    // Checked before the string is registered, so a cell outside the sheet adds nothing to the
    // string table.
    if (row < 0 || column < 0 || row >= maximumRows || column >= maximumColumns)
        return;
    char data[6];
    qToLittleEndian(style.xf, data);
    // An empty text is an empty cell: readers (freexl) refuse a workbook whose string table
    // holds an empty string.
    if (text.isEmpty()) {
        addCell(row, column, blankRecord, data, 2);
        return;
    }
    // At most 32767 characters are kept; the shared string index follows the XF in the record.
    qToLittleEndian(m_workbook->sharedString(text.left(32767)), data + 2);
    addCell(row, column, labelSstRecord, data, 6);
}

void Workbook::Sheet::setNumber(int row, int column, double value, Style style)
{
    char data[10];
    qToLittleEndian(style.xf, data);
    quint32 rk = 0;
    // An RK cell takes 6 data bytes and a full number cell takes 10.
    if (rkValue(value, rk)) {
        qToLittleEndian(rk, data + 2);
        addCell(row, column, rkRecord, data, 6);
    } else {
        qToLittleEndian(value, data + 2);
        addCell(row, column, numberRecord, data, 10);
    }
}

void Workbook::Sheet::setDate(int row, int column, const QDate &date, Style style)
{
    if (date.isValid())
        setNumber(row, column, dayNumber(date), style);
    else
        setBlank(row, column);
}

void Workbook::Sheet::setTime(int row, int column, const QTime &time, Style style)
{
    if (time.isValid())
        setNumber(row, column, dayFraction(time), style);
    else
        setBlank(row, column);
}

void Workbook::Sheet::setDateTime(int row, int column, const QDateTime &stamp, Style style)
{
    if (stamp.isValid())
        setNumber(row, column, dayNumber(stamp.date()) + dayFraction(stamp.time()), style);
    else
        setBlank(row, column);
}

void Workbook::Sheet::setColumnWidth(int column, double characters)
{
    // A later width for the same column replaces the earlier one.
    m_widths[column] = characters;
}

QByteArray Workbook::Sheet::orderedCells() const
{
    // Cells set in order need no work and are returned as stored.
    if (m_inOrder)
        return m_cells;
    struct Position
    {
        quint16 row;
        quint16 column;
        qsizetype offset;
        qsizetype size;
    };
    std::vector<Position> positions;
    const char *data = m_cells.constData();
    for (qsizetype offset = 0; offset < m_cells.size();) {
        const qsizetype size = 4 + qFromLittleEndian<quint16>(data + offset + 2);
        positions.push_back({qFromLittleEndian<quint16>(data + offset + 4),
                             qFromLittleEndian<quint16>(data + offset + 6), offset, size});
        offset += size;
    }
    // The sort is stable, so several values for one cell stay in the order they were set, and the
    // last one set comes last among them.
    std::stable_sort(positions.begin(), positions.end(), [](const Position &a, const Position &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QByteArray ordered;
    ordered.reserve(m_cells.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position &position = positions[i];
        // Of the values set for one cell, the last one set stays.
        if (i + 1 < positions.size() && positions[i + 1].row == position.row &&
            positions[i + 1].column == position.column)
            continue;
        ordered.append(data + position.offset, position.size);
    }
    return ordered;
}

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

Workbook::Sheet &Workbook::addSheet(const QString &name)
{
    const QString base = cleanSheetName(name);
    QString unique = base;
    // Names compare without regard to case. With "Rapor" taken, the next is "Rapor (2)", then
    // "Rapor (3)", with the base cut so the whole name stays within 31 characters.
    for (int number = 2;; ++number) {
        bool taken = false;
        for (const auto &sheet : m_sheets)
            taken = taken || sheet->m_name.compare(unique, Qt::CaseInsensitive) == 0;
        if (!taken)
            break;
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        unique = base.left(31 - suffix.size()) + suffix;
    }
    m_sheets.push_back(std::unique_ptr<Sheet>(new Sheet(*this, unique)));
    return *m_sheets.back();
}

Workbook::Style Workbook::style(NumberFormat format, bool bold)
{
    return style(builtInFormat(format), bold);
}

Workbook::Style Workbook::style(const QString &numberFormat, bool bold)
{
    // The text "General", in any case, maps to built-in format 0, as an empty text does.
    quint16 format = 0; // General
    if (!numberFormat.isEmpty() &&
        numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0) {
        // A repeated format text reuses its number; the first new one gets 164.
        qsizetype index = m_formats.indexOf(numberFormat);
        if (index < 0) {
            index = m_formats.size();
            m_formats << numberFormat;
        }
        format = quint16(firstCustomFormat + index);
    }
    // Each distinct pair of format and weight gets one XF. For example, the first style made,
    // Amount bold, gets format 164, key (164 << 1) | 1 = 329 and XF 16.
    const quint32 key = (quint32(format) << 1) | (bold ? 1U : 0U);
    auto found = m_styleIndex.constFind(key);
    if (found == m_styleIndex.constEnd()) {
        found = m_styleIndex.insert(key, quint16(firstCellFormat + m_cellFormats.size()));
        m_cellFormats.push_back({format, bold});
    }
    return Style{*found};
}

quint32 Workbook::sharedString(const QString &text)
{
    auto found = m_stringIndex.constFind(text);
    if (found == m_stringIndex.constEnd()) {
        found = m_stringIndex.insert(text, quint32(m_strings.size()));
        m_strings << text;
    }
    return *found;
}

std::vector<QByteArray> Workbook::workbookStream() const
{
    std::vector<const Sheet *> sheets;
    Workbook *self = const_cast<Workbook *>(this);
    // A workbook with no sheets is written with one empty sheet named Sayfa1.
    Sheet emptySheet(*self, QStringLiteral("Sayfa1"));
    for (const auto &sheet : m_sheets)
        sheets.push_back(sheet.get());
    if (sheets.empty())
        sheets.push_back(&emptySheet);

    // Each sheet's stream: its first records, its cells as stored, and its last records.
    struct SheetStream
    {
        QByteArray head;
        QByteArray cells;
        QByteArray tail;
        qsizetype size() const { return head.size() + cells.size() + tail.size(); }
    };
    std::vector<SheetStream> sheetStreams;
    // Counted over the ordered cells, after repeated values for a cell are dropped, so the string
    // table's total matches the text cells actually written.
    quint32 textCells = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
        const Sheet *sheet = sheets[s];
        SheetStream stream;
        record(stream.head, 0x0809, bof(0x0010));
        // The width is in 1/256 of a character, clamped to 0..255 characters: 12 characters give
        // 3072.
        for (const auto &[column, width] : sheet->m_widths) {
            Bytes colinfo;
            colinfo.u16(quint16(column))
                .u16(quint16(column))
                .u16(quint16(std::clamp(width, 0.0, 255.0) * 256))
                .u16(15)
                .u16(0)
                .u16(0);
            record(stream.head, 0x007D, colinfo.data());
        }
        Bytes dimensions;
        // The row and column counts are one past the last used; an empty sheet holds -1 and so
        // gives 0.
        dimensions.u32(0)
            .u32(quint32(sheet->m_maxRow + 1))
            .u16(0)
            .u16(quint16(sheet->m_maxColumn + 1))
            .u16(0);
        record(stream.head, 0x0200, dimensions.data());
        stream.cells = sheet->orderedCells();
        for (qsizetype offset = 0; offset < stream.cells.size();) {
            const char *cell = stream.cells.constData() + offset;
            if (qFromLittleEndian<quint16>(cell) == labelSstRecord)
                ++textCells;
            offset += 4 + qFromLittleEndian<quint16>(cell + 2);
        }
        Bytes window;
        window.u16(s == 0 ? 0x06B6 : 0x04B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        record(stream.tail, 0x023E, window.data());
        record(stream.tail, 0x000A, {});
        sheetStreams.push_back(std::move(stream));
    }

    // Workbook globals.
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, Bytes().u16(1200).data()); // code page: UTF-16
    record(globals, 0x0022, Bytes().u16(0).data());    // dates count from 1900
    record(globals, 0x003D,
           Bytes()
               .u16(0)
               .u16(0)
               .u16(0x4000)
               .u16(0x2000)
               .u16(0x0038)
               .u16(0)
               .u16(0)
               .u16(1)
               .u16(0x0258)
               .data());
    // Fonts 0-3 plain; the fifth record is font index 5 (index 4 does not exist): bold.
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));
    record(globals, 0x0031, font(true));
    // Custom formats are written in the order they were first asked for, matching the numbers from
    // 164 that style handed out.
    for (qsizetype i = 0; i < m_formats.size(); ++i)
        record(globals, 0x041E, format(quint16(firstCustomFormat + i), m_formats[i]));
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, styleXf());
    record(globals, 0x00E0, cellXf(0, 0)); // 15: default cell format
    // XFs follow in creation order from 16, matching the values stored in m_styleIndex.
    for (const CellFormat &cellFormat : m_cellFormats)
        record(globals, 0x00E0, cellXf(cellFormat.bold ? 5 : 0, cellFormat.numberFormat));
    record(globals, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).data()); // style "Normal"
    std::vector<qsizetype> boundSheetOffsets;
    for (const Sheet *sheet : sheets) {
        // Remembers where this entry's sheet offset lies: just past the 4-byte record header, at
        // the start of the data, where 0 is written for now.
        boundSheetOffsets.push_back(globals.size() + 4);
        Bytes data;
        data.u32(0).u8(0).u8(0).u8(quint8(sheet->m_name.size())).u8(1).utf16(sheet->m_name);
        record(globals, 0x0085, data.data());
    }
    // The total passed is the number of text cells; the second count in the record is the number
    // of distinct strings.
    writeSst(globals, m_strings, textCells);
    record(globals, 0x000A, {});

    // Each BOUNDSHEET points at its sheet's BOF within the stream.
    qsizetype offset = globals.size();
    for (size_t s = 0; s < sheets.size(); ++s) {
        qToLittleEndian(quint32(offset), globals.data() + boundSheetOffsets[s]);
        offset += sheetStreams[s].size();
    }
    // The pieces stay separate so that the compound writer writes them one after another without
    // joining the cell buffers.
    std::vector<QByteArray> pieces{globals};
    for (SheetStream &stream : sheetStreams) {
        pieces.push_back(std::move(stream.head));
        pieces.push_back(std::move(stream.cells));
        pieces.push_back(std::move(stream.tail));
    }
    return pieces;
}

bool Workbook::write(QIODevice &device) const
{
    return writeCompoundFile(device, {{QStringLiteral("Workbook"), workbookStream()}});
}

QByteArray Workbook::toData() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Builds in memory the same bytes that write sends to a device.
    write(buffer);
    return data;
}

bool Workbook::save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    // Reads the error text before cancelling, then discards the temporary file, so any existing
    // file keeps its contents.
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                         .arg(fileName, file.errorString());
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (!write(file))
        return fail();
    if (!file.commit())
        return fail();
    return true;
}

} // namespace Xls
