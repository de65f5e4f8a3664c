#include "Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <freexl.h>
#include <memory>

namespace {

QString notReadable(const QString &fileName)
{
    return QStringLiteral("\"%1\" okunamadı: dosya bozuk ya da bir Excel 97-2003 çalışma kitabı "
                          "(.xls) değil.")
        .arg(QDir::toNativeSeparators(fileName));
}

struct Closer
{
    void operator()(const void *handle) const { freexl_close(handle); }
};

} // namespace

// freexl gives dates and times as texts "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and "HH:MM:SS",
// already counted in the workbook's own date system.
Spreadsheet Spreadsheet::readXls(const QString &fileName)
{
    const void *raw = nullptr;
    const int status = freexl_open(QFile::encodeName(fileName).constData(), &raw);
    std::unique_ptr<const void, Closer> handle(raw);
    if (status != FREEXL_OK || !raw)
        throw Error(notReadable(fileName));
    unsigned sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(raw, 0) != FREEXL_OK)
        throw Error(notReadable(fileName));
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK)
        throw Error(notReadable(fileName));

    Spreadsheet sheet;
    sheet.setRowCount(int(std::min<unsigned>(rows, maximumRows)));
    for (unsigned row = 0; row < rows && row < unsigned(maximumRows); ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(raw, row, column, &value) != FREEXL_OK)
                throw Error(notReadable(fileName));
            Cell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = Cell::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = Cell::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = Cell::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                cell.kind = Cell::Date;
                cell.date = QDate::fromString(QString::fromLatin1(value.value.text_value),
                                              QStringLiteral("yyyy-MM-dd"));
                break;
            case FREEXL_CELL_DATETIME: {
                const QString stamp = QString::fromLatin1(value.value.text_value);
                cell.kind = Cell::DateTime;
                cell.date = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
                cell.time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
                break;
            }
            case FREEXL_CELL_TIME:
                cell.kind = Cell::Time;
                cell.time = QTime::fromString(QString::fromLatin1(value.value.text_value),
                                              QStringLiteral("HH:mm:ss"));
                break;
            default:
                continue;
            }
            if ((cell.kind == Cell::Date || cell.kind == Cell::DateTime) && !cell.date.isValid())
                throw Error(notReadable(fileName));
            if ((cell.kind == Cell::Time || cell.kind == Cell::DateTime) && !cell.time.isValid())
                throw Error(notReadable(fileName));
            sheet.setCell(int(row) + 1, int(column) + 1, std::move(cell));
        }
    }
    return sheet;
}
