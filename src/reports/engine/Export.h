#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;

namespace Reports {

class PageSource;

enum class ExportFormat
{
    Pdf,
    Html,
    Xls,
    ExcelXml, // the XML spreadsheet of Excel 2002 and 2003 (SpreadsheetML)
    Rtf,
    Csv,
    Text,
    Png,
    Jpeg,
    Bmp,
    Tiff
};

// The format a file name's extension asks for (.pdf .html .htm .xls .xml .rtf .csv .txt .png
// .jpg .jpeg .bmp .tif .tiff); nothing for any other.
std::optional<ExportFormat> exportFormatForFile(const QString &fileName);
// Filter text of a save dialog, e.g. "PDF belgesi (*.pdf)".
QString exportFilter(ExportFormat format);
QList<ExportFormat> exportFormats();

// Called before each page; returns false to stop (the export then throws nothing and
// writes nothing).
using ExportProgress = std::function<bool(int page, int pageCount)>;

// Writes the report, overwriting without asking; files are written atomically. Pages are read
// one at a time, and every format but XLS writes each page as it reads it, so a report of
// thousands of compactly kept pages never lies in memory whole. Image formats write one file
// per page: the first page to `fileName`, page n to "name_n.ext". Returns the files written.
// Throws ReportError when a file cannot be written.
QStringList exportReport(const PageSource &pages, const QString &fileName, ExportFormat format,
                         const ExportProgress &progress = {});

// Prints pages firstPage..lastPage (1-based) on a printer already set up; each page takes its own
// paper size. Throws ReportError when the printer cannot start.
void printReport(QPrinter &printer, const PageSource &pages, int firstPage, int lastPage);

} // namespace Reports
