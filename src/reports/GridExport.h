#pragma once

#include "reports/xls/Workbook.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class GridModel;

namespace Reports {
class CrossTable;
}

// How a grid export writes its file.
struct GridExportOptions
{
    // Rows written so far and rows in all; returning false cancels the export.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Rows of one worksheet, the header included (tests make it small).
    int sheetRows = Xls::Workbook::maximumRows;
    // Worksheets are named "<sheetName> 1", "<sheetName> 2", ...
    QString sheetName = QStringLiteral("Sayfa");
    Progress progress{};
};

// The ways out of a list grid for what it shows, read from its model (GridModel): the rows of
// the view in its order and with its filter (the dataset's row filter), and its declared
// columns.
//
// - A file: an Excel 97-2003 workbook (.xls) or a text table (.csv) of the visible columns in
//   the order the grid shows them (left band, middle band, right band, each in declaration
//   order): a bold header of captions, every row of the view, and the footer values under them.
//   In a workbook each cell keeps its type (numbers, dates, times, texts; running balances as
//   numbers) under the number format of its column's display pattern; a view longer than one
//   worksheet goes on to further worksheets, each with the header again.
// - A report's cross table: the stored value of every visible column of every view row as
//   plain text, keyed by the row's position and the column's caption.
class GridExport
{
public:
    using Progress = GridExportOptions::Progress;

    enum class Outcome
    {
        Written,
        Cancelled
    };

    using Options = GridExportOptions;

    // Writes a .csv file when the name ends in ".csv" (any case), a workbook otherwise. The
    // file appears whole or not at all: a cancelled or failed export leaves no file behind and
    // an existing file as it was. Throws ProgramError ("Dosya yazılamadı: …", the file system's
    // words as its detail) when the file cannot be written.
    static Outcome write(const GridModel &model, const QString &fileName,
                         const Options &options = {});
    static Outcome writeWorkbook(const GridModel &model, const QString &fileName,
                                 const Options &options = {});
    // UTF-8 with a byte-order mark, ";" between fields, values as the grid shows them
    // ("1.234,50", "05.03.2023"), lines ending in CR LF.
    static Outcome writeCsv(const GridModel &model, const QString &fileName,
                            const Options &options = {});

    // The grid columns a file shows, in the order it shows them.
    static std::vector<int> exportedColumns(const GridModel &model);

    // For each view row r (0 for the first) and each column in declaration order, skipping
    // hidden columns and those captioned one of `skippedCaptions`: addValue(r, caption, the
    // stored value as plainText). Columns sharing a caption share a column key; a view without
    // rows adds nothing.
    static void fillCrossTable(const GridModel &model, Reports::CrossTable &table,
                               const QStringList &skippedCaptions = {});
    // A stored value as plain text: numbers without thousands separators and with the
    // program's decimal comma ("1234,5"), dates "05.03.2023", times "09:05:07"; empty for null.
    static QString plainText(const QVariant &value);
};
