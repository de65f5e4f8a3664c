#include "Workbook.h"

#include "CompoundFile.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace Xls {

namespace {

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
    const QString name = QStringLiteral("Arial");
    data.u8(quint8(name.size())).u8(0);
    QByteArray result = data.data();
    result += name.toLatin1();
    return result;
}

QByteArray format(quint16 index, const QString &text)
{
    Bytes data;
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

// Custom number formats, numbered from 164 as Excel does.
constexpr quint16 amountFormat = 164;
constexpr quint16 dateFormat = 165;
constexpr quint16 integerFormat = 166;

// XF index of a cell: 15 is the default cell format; ours follow, plain and bold.
quint16 xfIndex(Workbook::NumberFormat format, bool bold)
{
    return quint16(16 + int(format) * 2 + (bold ? 1 : 0));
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
        if (current.size() + 3 > maximumRecordData) {
            records.push_back(current);
            current.clear();
        }
        starts.emplace_back(records.size(), current.size());
        Bytes header;
        header.u16(quint16(text.size())).u8(1);
        current += header.data();
        qsizetype written = 0;
        while (written < text.size()) {
            const qsizetype room = (maximumRecordData - current.size()) / 2;
            if (room <= 0) {
                records.push_back(current);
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
        record(stream, i == 0 ? 0x00FC : 0x003C, records[i]);
    }

    // At most 128 buckets of at least 8 strings.
    const qsizetype perBucket = std::max<qsizetype>(8, (strings.size() + 127) / 128);
    Bytes extsst;
    extsst.u16(quint16(perBucket));
    for (qsizetype i = 0; i < strings.size(); i += perBucket) {
        const auto [recordIndex, offset] = starts[size_t(i)];
        extsst.u32(quint32(recordStarts[recordIndex] + 4 + offset)).u16(quint16(4 + offset)).u16(0);
    }
    record(stream, 0x00FF, extsst.data());
}

QString cleanSheetName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString clean = name;
    clean.replace(forbidden, QStringLiteral("_"));
    clean = clean.trimmed().left(31);
    return clean.isEmpty() ? QStringLiteral("Sayfa") : clean;
}

} // namespace

void Workbook::Sheet::setText(int row, int column, const QString &text, bool bold)
{
    Cell cell;
    cell.kind = Cell::Text;
    cell.text = text.left(32767);
    cell.bold = bold;
    m_cells[{row, column}] = cell;
}

void Workbook::Sheet::setNumber(int row, int column, double value, NumberFormat numberFormat,
                                bool bold)
{
    Cell cell;
    cell.kind = Cell::Number;
    cell.number = value;
    cell.format = numberFormat;
    cell.bold = bold;
    m_cells[{row, column}] = cell;
}

void Workbook::Sheet::setDate(int row, int column, const QDate &date, bool bold)
{
    if (!date.isValid()) {
        setBlank(row, column);
        return;
    }
    setNumber(row, column, double(QDate(1899, 12, 30).daysTo(date)), Date, bold);
}

void Workbook::Sheet::setBlank(int row, int column)
{
    m_cells[{row, column}] = Cell();
}

void Workbook::Sheet::setColumnWidth(int column, double characters)
{
    m_widths[column] = characters;
}

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

Workbook::Sheet &Workbook::addSheet(const QString &name)
{
    const QString base = cleanSheetName(name);
    QString unique = base;
    for (int number = 2;; ++number) {
        bool taken = false;
        for (const auto &sheet : m_sheets)
            taken = taken || sheet->m_name.compare(unique, Qt::CaseInsensitive) == 0;
        if (!taken)
            break;
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        unique = base.left(31 - suffix.size()) + suffix;
    }
    m_sheets.push_back(std::make_unique<Sheet>());
    m_sheets.back()->m_name = unique;
    return *m_sheets.back();
}

QByteArray Workbook::toData() const
{
    std::vector<const Sheet *> sheets;
    Sheet emptySheet;
    emptySheet.m_name = QStringLiteral("Sayfa1");
    for (const auto &sheet : m_sheets)
        sheets.push_back(sheet.get());
    if (sheets.empty())
        sheets.push_back(&emptySheet);

    // The shared strings, each stored once.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 totalStrings = 0;
    for (const Sheet *sheet : sheets) {
        for (const auto &[position, cell] : sheet->m_cells) {
            if (cell.kind != Sheet::Cell::Text)
                continue;
            ++totalStrings;
            if (!stringIndex.contains(cell.text)) {
                stringIndex.insert(cell.text, quint32(strings.size()));
                strings << cell.text;
            }
        }
    }

    // Sheet streams first, so that the globals know their sizes.
    std::vector<QByteArray> sheetStreams;
    for (size_t s = 0; s < sheets.size(); ++s) {
        const Sheet *sheet = sheets[s];
        QByteArray stream;
        record(stream, 0x0809, bof(0x0010));
        for (const auto &[column, width] : sheet->m_widths) {
            Bytes colinfo;
            colinfo.u16(quint16(column))
                .u16(quint16(column))
                .u16(quint16(std::clamp(width, 0.0, 255.0) * 256))
                .u16(15)
                .u16(0)
                .u16(0);
            record(stream, 0x007D, colinfo.data());
        }
        int lastRow = -1;
        int lastColumn = -1;
        for (const auto &[position, cell] : sheet->m_cells) {
            lastRow = std::clamp(std::max(lastRow, position.first), -1, 65535);
            lastColumn = std::clamp(std::max(lastColumn, position.second), -1, 255);
        }
        Bytes dimensions;
        dimensions.u32(0).u32(quint32(lastRow + 1)).u16(0).u16(quint16(lastColumn + 1)).u16(0);
        record(stream, 0x0200, dimensions.data());
        for (const auto &[position, cell] : sheet->m_cells) {
            // A BIFF8 sheet ends at row 65536 and column 256.
            if (position.first > 65535 || position.second > 255 || position.first < 0 ||
                position.second < 0)
                continue;
            const quint16 row = quint16(position.first);
            const quint16 column = quint16(position.second);
            Bytes data;
            data.u16(row).u16(column);
            switch (cell.kind) {
            case Sheet::Cell::Text:
                data.u16(xfIndex(General, cell.bold)).u32(stringIndex.value(cell.text));
                record(stream, 0x00FD, data.data());
                break;
            case Sheet::Cell::Number:
                data.u16(xfIndex(cell.format, cell.bold)).f64(cell.number);
                record(stream, 0x0203, data.data());
                break;
            case Sheet::Cell::Blank:
                data.u16(15);
                record(stream, 0x0201, data.data());
                break;
            }
        }
        Bytes window;
        window.u16(s == 0 ? 0x06B6 : 0x04B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        record(stream, 0x023E, window.data());
        record(stream, 0x000A, {});
        sheetStreams.push_back(stream);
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
    record(globals, 0x041E, format(amountFormat, QStringLiteral("#,##0.00")));
    record(globals, 0x041E, format(dateFormat, QStringLiteral("dd.mm.yyyy")));
    record(globals, 0x041E, format(integerFormat, QStringLiteral("#,##0")));
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, styleXf());
    record(globals, 0x00E0, cellXf(0, 0)); // 15: default cell format
    const quint16 formats[] = {0, amountFormat, integerFormat, dateFormat};
    for (const quint16 numberFormat : formats) {
        record(globals, 0x00E0, cellXf(0, numberFormat));
        record(globals, 0x00E0, cellXf(5, numberFormat));
    }
    record(globals, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).data()); // style "Normal"
    std::vector<qsizetype> boundSheetOffsets;
    for (const Sheet *sheet : sheets) {
        boundSheetOffsets.push_back(globals.size() + 4);
        Bytes data;
        data.u32(0).u8(0).u8(0).u8(quint8(sheet->m_name.size())).u8(1).utf16(sheet->m_name);
        record(globals, 0x0085, data.data());
    }
    writeSst(globals, strings, totalStrings);
    record(globals, 0x000A, {});

    // Each BOUNDSHEET points at its sheet's BOF within the stream.
    QByteArray stream = globals;
    for (size_t s = 0; s < sheets.size(); ++s) {
        qToLittleEndian(quint32(stream.size()), stream.data() + boundSheetOffsets[s]);
        stream += sheetStreams[s];
    }
    return buildCompoundFile({{QStringLiteral("Workbook"), stream}});
}

bool Workbook::save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                         .arg(fileName, file.errorString());
        return false;
    }
    file.write(toData());
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                         .arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace Xls
