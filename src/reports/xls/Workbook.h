#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <map>
#include <memory>
#include <vector>

class QIODevice;

namespace Xls {

// An Excel 97-2003 workbook (BIFF8 records in a compound file) with one or more sheets of
// texts, numbers, dates and times. Texts are stored as UTF-16 in the shared string table, so
// Turkish letters survive; dates and times are day numbers under a date or time format.
//
// Built to hold long lists: a sheet keeps its cells as the encoded records of the file (10 to
// 14 bytes a cell), a text is stored once in the workbook's string table however often it is
// used, and the file is written from those buffers without assembling it in memory. Cells set
// in row order (each after the previous one, left to right) are simply appended; a sheet
// filled in any other order is sorted once when the workbook is written. A later value for the
// same cell replaces the earlier one.
class Workbook
{
public:
    enum NumberFormat
    {
        General,
        Amount,  // "#,##0.00"
        Integer, // "#,##0"
        Date,    // "dd.mm.yyyy"
        Time,    // "hh:mm:ss"
        DateTime // "dd.mm.yyyy hh:mm:ss"
    };

    // A cell format of this workbook: a number format and the weight of the font. Made by
    // Workbook::style and used only with sheets of the same workbook.
    struct Style
    {
        quint16 xf = 15; // the default cell format
    };

    // The rows and columns of a BIFF8 worksheet.
    static constexpr int maximumRows = 65536;
    static constexpr int maximumColumns = 256;

    class Sheet
    {
    public:
        void setText(int row, int column, const QString &text, bool bold = false);
        void setNumber(int row, int column, double value, NumberFormat format = General,
                       bool bold = false);
        void setDate(int row, int column, const QDate &date, bool bold = false);
        void setBlank(int row, int column);

        // An empty text leaves the cell blank.
        void setText(int row, int column, const QString &text, Style style);
        void setNumber(int row, int column, double value, Style style);
        // An invalid date, time or timestamp leaves the cell blank.
        void setDate(int row, int column, const QDate &date, Style style);
        void setTime(int row, int column, const QTime &time, Style style);
        void setDateTime(int row, int column, const QDateTime &stamp, Style style);

        // Width in characters of the default font.
        void setColumnWidth(int column, double characters);
        const QString &name() const { return m_name; }
        // The last row holding a cell, -1 for an empty sheet.
        int lastRow() const { return m_maxRow; }

    private:
        friend class Workbook;
        Sheet(Workbook &workbook, const QString &name);
        void addCell(int row, int column, quint16 type, const char *data, int size);
        // The cell records in row order, one per cell (the last one set).
        QByteArray orderedCells() const;

        Workbook *m_workbook; // Not owned: the workbook owns its sheets.
        QString m_name;
        QByteArray m_cells; // encoded cell records, as they were set
        bool m_inOrder = true;
        int m_lastSetRow = -1;
        int m_lastSetColumn = -1;
        int m_maxRow = -1;
        int m_maxColumn = -1;
        std::map<int, double> m_widths;
    };

    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // The name is cut to 31 characters and cleared of []:*?/\; a repeated name gets a number.
    Sheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    Style style(NumberFormat format, bool bold = false);
    // A number format in the spreadsheet's own format language ("#,##0.00",
    // "\"Kayıt : \"#,##0", "dd.mm.yyyy"); an empty code is General.
    Style style(const QString &numberFormat, bool bold = false);

    QByteArray toData() const;
    // Writes the whole file to an open device; false when the device refuses a write.
    bool write(QIODevice &device) const;
    // Written atomically (a temporary file renamed at the end): an existing file stays as it
    // was when anything fails. False with a Turkish message in `error` when the file cannot
    // be written.
    bool save(const QString &fileName, QString *error = nullptr) const;

private:
    quint32 sharedString(const QString &text);
    std::vector<QByteArray> workbookStream() const;

    std::vector<std::unique_ptr<Sheet>> m_sheets;
    QStringList m_strings;
    QHash<QString, quint32> m_stringIndex;
    QStringList m_formats; // custom number formats, numbered from 164
    struct CellFormat
    {
        quint16 numberFormat;
        bool bold;
    };
    std::vector<CellFormat> m_cellFormats; // XF 16 onwards
    QHash<quint32, quint16> m_styleIndex;  // (number format << 1 | bold) -> XF
};

} // namespace Xls
