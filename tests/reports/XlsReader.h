#pragma once

#include <QFile>
#include <QString>
#include <QTest>
#include <QtEndian>
#include <freexl.h>
#include <map>
#include <tuple>
#include <vector>

// Reading written workbooks back in tests. Values come from an independent reader (libfreexl);
// the number format and font weight of each cell, which freexl does not give, come from the
// workbook stream's own records (FONT, FORMAT, XF and the cell records).

// Opens a workbook with freexl and closes it again.
class XlsReader
{
public:
    explicit XlsReader(const QString &path)
    {
        m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        // freexl answers some broken workbooks with success and no handle.
        if (m_status == FREEXL_OK && !m_handle)
            m_status = FREEXL_NULL_HANDLE;
    }
    ~XlsReader()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    int status() const { return m_status; }
    const void *handle() const { return m_handle; }

    unsigned sheetCount() const
    {
        unsigned count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        return count;
    }
    QString sheetName(unsigned short index) const
    {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, index, &name) != FREEXL_OK)
            return {};
        return QString::fromUtf8(name);
    }
    void select(unsigned short index) const
    {
        QCOMPARE(freexl_select_active_worksheet(m_handle, index), FREEXL_OK);
    }
    // Rows of the selected worksheet.
    unsigned rowCount() const
    {
        unsigned rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(m_handle, &rows, &columns);
        return rows;
    }
    FreeXL_CellValue cell(unsigned row, unsigned short column) const
    {
        FreeXL_CellValue value;
        value.type = 0;
        if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
            value.type = 0;
        return value;
    }
    QString text(unsigned row, unsigned short column) const
    {
        const FreeXL_CellValue value = cell(row, column);
        if (value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT ||
            value.type == FREEXL_CELL_DATE || value.type == FREEXL_CELL_DATETIME ||
            value.type == FREEXL_CELL_TIME)
            return QString::fromUtf8(value.value.text_value);
        return {};
    }
    double number(unsigned row, unsigned short column) const
    {
        const FreeXL_CellValue value = cell(row, column);
        if (value.type == FREEXL_CELL_INT)
            return value.value.int_value;
        return value.type == FREEXL_CELL_DOUBLE ? value.value.double_value : qQNaN();
    }
    bool isNumber(unsigned row, unsigned short column) const
    {
        const int type = cell(row, column).type;
        return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE;
    }
    bool isText(unsigned row, unsigned short column) const
    {
        const int type = cell(row, column).type;
        return type == FREEXL_CELL_TEXT || type == FREEXL_CELL_SST_TEXT;
    }

private:
    const void *m_handle = nullptr;
    int m_status = -1;
};

// The look of one cell: its number format code ("General" for the built-in one) and whether
// its font is bold.
struct XlsCellLook
{
    QString format;
    bool bold = false;
};

// Every cell's look, by (sheet, row, column), read from the file's records. Handles the
// compound files of up to 109 FAT sectors (7 MB) that tests write.
inline std::map<std::tuple<int, int, int>, XlsCellLook> xlsCellLooks(const QString &path)
{
    std::map<std::tuple<int, int, int>, XlsCellLook> looks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return looks;
    const QByteArray bytes = file.readAll();
    const auto u16 = [](const char *at) { return qFromLittleEndian<quint16>(at); };
    const auto u32 = [](const char *at) { return qFromLittleEndian<quint32>(at); };
    const char *data = bytes.constData();
    const qsizetype sectorSize = qsizetype(1) << u16(data + 30);
    const auto sector = [&](quint32 index) { return data + (qsizetype(index) + 1) * sectorSize; };

    std::vector<quint32> fat;
    const quint32 fatSectors = u32(data + 44);
    for (quint32 i = 0; i < fatSectors && i < 109; ++i)
        for (qsizetype entry = 0; entry < sectorSize / 4; ++entry)
            fat.push_back(u32(sector(u32(data + 76 + i * 4)) + entry * 4));
    const auto chain = [&](quint32 start) {
        QByteArray stream;
        for (quint32 at = start; at < fat.size(); at = fat[at])
            stream.append(sector(at), sectorSize);
        return stream;
    };

    const QByteArray directory = chain(u32(data + 48));
    QByteArray stream;
    for (qsizetype entry = 0; entry + 128 <= directory.size(); entry += 128) {
        const char *at = directory.constData() + entry;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(at),
                                                std::max(0, u16(at + 64) / 2 - 1));
        if (name == QLatin1String("Workbook"))
            stream = chain(u32(at + 116)).left(u32(at + 120));
    }

    std::vector<bool> boldFonts;
    std::map<int, QString> formats{{0, QStringLiteral("General")}};
    std::vector<std::pair<int, int>> xfs; // font, format
    int sheet = -1;
    for (qsizetype offset = 0; offset + 4 <= stream.size();) {
        const char *record = stream.constData() + offset;
        const quint16 type = u16(record);
        const quint16 size = u16(record + 2);
        const char *body = record + 4;
        switch (type) {
        case 0x0809: // BOF
            if (u16(body + 2) == 0x0010)
                ++sheet;
            break;
        case 0x0031: // FONT
            if (boldFonts.size() == 4)
                boldFonts.push_back(false); // there is no font 4
            boldFonts.push_back(u16(body + 6) >= 700);
            break;
        case 0x041E: { // FORMAT
            const int characters = u16(body + 2);
            const bool wide = quint8(body[4]) & 1;
            formats[u16(body)] =
                wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(body + 5), characters)
                     : QString::fromLatin1(body + 5, characters);
            break;
        }
        case 0x00E0: // XF
            xfs.emplace_back(u16(body), u16(body + 2));
            break;
        case 0x00FD: // LABELSST
        case 0x027E: // RK
        case 0x0203: // NUMBER
        case 0x0201: // BLANK
        {
            const auto [font, format] = xfs.at(u16(body + 4));
            looks[{sheet, u16(body), u16(body + 2)}] = {formats[format],
                                                        boldFonts.at(size_t(font))};
            break;
        }
        default:
            break;
        }
        offset += 4 + size;
    }
    return looks;
}
