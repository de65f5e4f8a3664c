/*
 * Writes a GridModel's rows, in the order the view shows them, to a CSV file or a spreadsheet
 * workbook, and fills report cross tables from the same model. write() chooses the format by the
 * file's suffix. Both writers wrap each exported column in an ExportColumn, which fetches a cell's
 * value and either formats it or types it. They then write a caption row, one line per view row,
 * and a footer line when any column has a footer. Progress goes to an optional callback, which can
 * cancel; output passes through QSaveFile, and a write error becomes a ProgramError naming the
 * file.
 */
#include "GridExport.h"

#include "data/Dataset.h"
#include "data/ProgramError.h"
#include "reports/engine/Report.h"
#include "ui/DisplayFormat.h"
#include "ui/GridModel.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace {

// Progress is reported every so many rows: often enough for a progress bar, rarely enough
// to cost nothing.
constexpr int progressStep = 4096;

// The widest a column gets, in characters, and how many rows its width is measured on.
constexpr int widestColumn = 60;
// columnWidths measures at most about this many rows, taking every rows/measuredRows-th one.
constexpr int measuredRows = 1000;

// An explicit footer pattern wins. Otherwise a count footer is a whole number with grouping, and
// any other footer has two decimals.
QString footerPattern(const GridColumn &column)
{
    if (!column.footerPattern.isEmpty())
        return column.footerPattern;
    return column.footer == GridColumn::Footer::Count ? QStringLiteral(",0")
                                                      : QStringLiteral(",0.00");
}

// One exported column: where its values come from and how they are written.
class ExportColumn
{
public:
    // A running-balance column without its own pattern still gets two decimals. m_field is the
    // dataset column behind the grid column, negative when there is none.
    ExportColumn(const GridModel &model, int column)
        : m_model(&model)
        , m_column(column)
        , m_declared(&model.column(column))
        , m_field(model.fieldColumn(column))
        , m_format(m_declared->isRunningBalance() && m_declared->pattern.isEmpty()
                       ? QStringLiteral(",0.00")
                       : m_declared->pattern)
    {}

    int modelColumn() const { return m_column; }
    const GridColumn &declared() const { return *m_declared; }
    const DisplayFormat &format() const { return m_format; }

    // A running balance comes from the model by view row, since it depends on the order the view
    // shows. Other values are read from the dataset row behind that view row. A column without a
    // field, or a view row without a dataset row, yields an invalid QVariant, which writeCell
    // skips.
    QVariant value(int viewRow, int datasetRow) const
    {
        if (m_declared->isRunningBalance())
            return m_model->runningBalance(viewRow, m_column);
        if (m_field < 0 || datasetRow < 0)
            return {};
        return m_model->dataset().value(datasetRow, m_field);
    }

    // The text the grid shows for a value; a check column (which shows a box) its value.
    QString text(const QVariant &value) const
    {
        // A check value is written as QVariant's own text, such as "true", not through the
        // column's pattern.
        return m_declared->checkBox ? value.toString() : m_format.format(value);
    }

    void writeCell(Xls::Workbook &workbook, Xls::Workbook::Sheet &sheet, int row, int column,
                   const QVariant &value)
    {
        // Null and invalid values leave the cell absent rather than writing empty text.
        if (value.isNull() || !value.isValid())
            return;
        switch (value.typeId()) {
        case QMetaType::QDate:
            sheet.setDate(row, column, value.toDate(), style(workbook, Kind::Date));
            return;
        case QMetaType::QTime:
            sheet.setTime(row, column, value.toTime(), style(workbook, Kind::Time));
            return;
        case QMetaType::QDateTime:
            sheet.setDateTime(row, column, value.toDateTime(), style(workbook, Kind::Stamp));
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            sheet.setNumber(row, column, value.toDouble(), style(workbook, Kind::Number));
            return;
        default:
            sheet.setText(row, column, value.toString(), style(workbook, Kind::Text));
        }
    }

private:
    enum class Kind
    {
        Number,
        Date,
        Time,
        Stamp,
        Text
    };

    // Made on first use, so that a workbook holds only the formats its cells use.
    Xls::Workbook::Style style(Xls::Workbook &workbook, Kind kind)
    {
        // One slot per Kind, indexed by its value; the five slots match the five kinds.
        std::optional<Xls::Workbook::Style> &cached = m_styles[size_t(kind)];
        if (cached)
            return *cached;
        // A date or time pattern applies to values of that kind; a number pattern to numbers.
        const QString pattern = m_format.spreadsheetFormat();
        // The column's pattern is used only where it fits the value. With a date or time pattern,
        // date-like cells get it and a number gets General. With a number pattern such as ",0.00",
        // a number gets it and a date falls back to the workbook's built-in date style. Text cells
        // always get General.
        switch (kind) {
        case Kind::Number:
            cached = m_format.isDateTime() ? workbook.style(Xls::Workbook::General)
                                           : workbook.style(pattern);
            break;
        case Kind::Date:
            cached = m_format.isDateTime() ? workbook.style(pattern)
                                           : workbook.style(Xls::Workbook::Date);
            break;
        case Kind::Time:
            cached = m_format.isDateTime() ? workbook.style(pattern)
                                           : workbook.style(Xls::Workbook::Time);
            break;
        case Kind::Stamp:
            cached = m_format.isDateTime() ? workbook.style(pattern)
                                           : workbook.style(Xls::Workbook::DateTime);
            break;
        case Kind::Text:
            cached = workbook.style(Xls::Workbook::General);
            break;
        }
        return *cached;
    }

    const GridModel *m_model;
    int m_column;
    const GridColumn *m_declared;
    int m_field;
    DisplayFormat m_format;
    std::optional<Xls::Workbook::Style> m_styles[5];
};

std::vector<ExportColumn> exportColumns(const GridModel &model)
{
    std::vector<ExportColumn> columns;
    // The columns keep exportedColumns' band order, so column c of the file is columns[c].
    for (const int column : GridExport::exportedColumns(model))
        columns.emplace_back(model, column);
    return columns;
}

bool hasFooter(const std::vector<ExportColumn> &columns)
{
    return std::any_of(columns.begin(), columns.end(), [](const ExportColumn &column) {
        return column.declared().footer != GridColumn::Footer::None;
    });
}

// Widths in characters: the caption, the footer and the widest value of rows spread evenly over
// the view, so that a million rows cost what a thousand do.
std::vector<double> columnWidths(const GridModel &model, const std::vector<ExportColumn> &columns)
{
    const int rows = model.rowCount();
    // For example, 250,000 rows give a step of 250 and measure rows 0, 250 … 249,750, a thousand
    // in all. 1,999 rows give a step of 1 and measure every row.
    const int step = std::max(1, rows / measuredRows);
    std::vector<double> widths;
    for (const ExportColumn &column : columns) {
        qsizetype widest = column.declared().caption.size();
        if (column.declared().footer != GridColumn::Footer::None)
            widest = std::max(widest, model.footerText(column.modelColumn()).size());
        for (int row = 0; row < rows; row += step)
            widest = std::max(widest, column.text(column.value(row, model.datasetRow(row))).size());
        // Two characters of padding are added, then the width is kept between 6 and widestColumn.
        // A five-letter caption over short values gives 7, and a one-letter one gives 6.
        widths.push_back(double(std::clamp<qsizetype>(widest + 2, 6, widestColumn)));
    }
    return widths;
}

[[noreturn]] void throwWriteError(const QString &fileName, const QString &reason)
{
    ProgramError error(reason);
    error.explain(QStringLiteral("Dosya yazılamadı: %1").arg(fileName));
    throw error;
}

bool reportProgress(const GridExport::Options &options, qint64 done, qint64 total)
{
    // No callback means the export goes on; a callback answering false cancels it.
    return !options.progress || options.progress(done, total);
}

QString csvField(const QString &text)
{
    // Only a field holding the separator, a quote or a line break is quoted, with its quotes
    // doubled: a"b;c becomes "a""b;c".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

std::vector<int> GridExport::exportedColumns(const GridModel &model)
{
    std::vector<int> columns;
    // Columns are taken band by band, then in model order within a band, with hidden columns
    // skipped: a Middle column 0 and a Left column 1 come out as 1, 0.
    for (const GridColumn::Band band :
         {GridColumn::Band::Left, GridColumn::Band::Middle, GridColumn::Band::Right})
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.column(column).visible && model.column(column).band == band)
                columns.push_back(column);
    return columns;
}

GridExport::Outcome GridExport::write(const GridModel &model, const QString &fileName,
                                      const Options &options)
{
    // "CSV" and "csv" both choose CSV; any other suffix, or none, writes a workbook.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return writeCsv(model, fileName, options);
    return writeWorkbook(model, fileName, options);
}

GridExport::Outcome GridExport::writeWorkbook(const GridModel &model, const QString &fileName,
                                              const Options &options)
{
    std::vector<ExportColumn> columns = exportColumns(model);
    const std::vector<double> widths = columnWidths(model, columns);
    // sheetRows counts the caption row, so a floor of 2 leaves room for one data row per sheet;
    // the workbook's row maximum is the ceiling.
    const int sheetRows = std::clamp(options.sheetRows, 2, int(Xls::Workbook::maximumRows));
    const int rows = model.rowCount();

    Xls::Workbook workbook;
    const Xls::Workbook::Style captionStyle = workbook.style(Xls::Workbook::General, true);
    Xls::Workbook::Sheet *sheet = nullptr;
    int sheetRow = sheetRows; // no sheet yet: the first row starts one
    // Returns the next free row, starting a new sheet with widths and captions when the current
    // one is full. With sheetRows 3, the first call makes sheet "<name> 1" and returns 1, and the
    // second returns 2. The third makes sheet "<name> 2" and returns 1.
    const auto nextRow = [&] {
        if (sheetRow < sheetRows)
            return sheetRow++;
        sheet = &workbook.addSheet(
            QStringLiteral("%1 %2").arg(options.sheetName).arg(workbook.sheetCount() + 1));
        for (size_t c = 0; c < columns.size(); ++c) {
            sheet->setColumnWidth(int(c), widths[c]);
            sheet->setText(0, int(c), columns[c].declared().caption, captionStyle);
        }
        sheetRow = 2;
        return 1;
    };

    // The caller may cancel before any row is converted. A cancelled workbook is never written, so
    // the file is not touched.
    if (!reportProgress(options, 0, rows))
        return Outcome::Cancelled;
    for (int row = 0; row < rows; ++row) {
        const int at = nextRow();
        const int datasetRow = model.datasetRow(row);
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c].writeCell(workbook, *sheet, at, int(c), columns[c].value(row, datasetRow));
        // Progress is reported after row 4096, 8192 and so on.
        if ((row + 1) % progressStep == 0 && !reportProgress(options, row + 1, rows))
            return Outcome::Cancelled;
    }
    // The footer row also goes through nextRow, so a full last sheet pushes it onto a new sheet
    // with its own captions.
    if (hasFooter(columns)) {
        const int at = nextRow();
        for (size_t c = 0; c < columns.size(); ++c) {
            const GridColumn &declared = columns[c].declared();
            if (declared.footer == GridColumn::Footer::None)
                continue;
            // The footer is written as a number in its footer pattern, bold when the column asks
            // for it.
            const QVariant total = model.footerValue(columns[c].modelColumn());
            sheet->setNumber(
                at, int(c), total.toDouble(),
                workbook.style(DisplayFormat(footerPattern(declared)).spreadsheetFormat(),
                               declared.footerBold));
        }
    }
    // Without rows or a footer no sheet exists yet; this call makes one holding only the captions.
    if (!sheet)
        nextRow(); // the header of an empty view
    if (!reportProgress(options, rows, rows))
        return Outcome::Cancelled;

    // The whole workbook is built in memory first. QSaveFile writes beside the target and only
    // commit() replaces it, so a failure leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throwWriteError(fileName, file.errorString());
    if (!workbook.write(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throwWriteError(fileName, reason);
    }
    if (!file.commit())
        throwWriteError(fileName, file.errorString());
    return Outcome::Written;
}

GridExport::Outcome GridExport::writeCsv(const GridModel &model, const QString &fileName,
                                         const Options &options)
{
    const std::vector<ExportColumn> columns = exportColumns(model);
    const int rows = model.rowCount();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throwWriteError(fileName, file.errorString());
    QByteArray buffer("\xEF\xBB\xBF");
    // Bytes gather until the buffer reaches 1,048,576 before being written, and flush(true) writes
    // whatever is left. A short write discards the save file and throws.
    const auto flush = [&](bool always) {
        if (!always && buffer.size() < (1 << 20))
            return;
        if (file.write(buffer) != buffer.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throwWriteError(fileName, reason);
        }
        buffer.clear();
    };
    // Fields are joined with ';' and each line ends in CR LF.
    const auto line = [&](const QStringList &fields) {
        buffer += fields.join(QLatin1Char(';')).toUtf8();
        buffer += "\r\n";
        flush(false);
    };

    QStringList fields;
    for (const ExportColumn &column : columns)
        fields << csvField(column.declared().caption);
    line(fields);
    // Cancelling discards the save file, so the target keeps its previous content.
    if (!reportProgress(options, 0, rows)) {
        file.cancelWriting();
        return Outcome::Cancelled;
    }
    for (int row = 0; row < rows; ++row) {
        const int datasetRow = model.datasetRow(row);
        fields.clear();
        for (const ExportColumn &column : columns)
            fields << csvField(column.text(column.value(row, datasetRow)));
        line(fields);
        if ((row + 1) % progressStep == 0 && !reportProgress(options, row + 1, rows)) {
            file.cancelWriting();
            return Outcome::Cancelled;
        }
    }
    if (hasFooter(columns)) {
        fields.clear();
        for (const ExportColumn &column : columns)
            fields << csvField(model.footerText(column.modelColumn()));
        line(fields);
    }
    if (!reportProgress(options, rows, rows)) {
        file.cancelWriting();
        return Outcome::Cancelled;
    }
    flush(true);
    if (!file.commit())
        throwWriteError(fileName, file.errorString());
    return Outcome::Written;
}

// Unlike the file writers, this takes visible columns in model order, not band order, and drops
// those whose caption is listed. Every value is keyed by view row and caption, in plain text
// rather than the column's pattern.
void GridExport::fillCrossTable(const GridModel &model, Reports::CrossTable &table,
                                const QStringList &skippedCaptions)
{
    std::vector<ExportColumn> columns;
    for (int column = 0; column < model.columnCount(); ++column) {
        const GridColumn &declared = model.column(column);
        if (declared.visible && !skippedCaptions.contains(declared.caption))
            columns.emplace_back(model, column);
    }
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        const int datasetRow = model.datasetRow(row);
        for (const ExportColumn &column : columns)
            table.addValue(row, column.declared().caption,
                           plainText(column.value(row, datasetRow)));
    }
}

QString GridExport::plainText(const QVariant &value)
{
    // A display format without a pattern writes exactly this: no grouping, a decimal comma,
    // the program's date and time.
    static const DisplayFormat plain;
    return plain.format(value);
}
