#pragma once

// Inside the engine: the writers behind exportReport() and what they share.

#include "Export.h"
#include "PreparedReport.h"

#include <QSaveFile>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace Reports::ExportWriters {

// Thrown by step() when the progress callback asks to stop; exportReport() catches it.
class StopExport
{};

// Calls the progress callback before page `page`; throws StopExport when it says stop.
void step(const ExportProgress &progress, int page, int count);

// A file written as the export goes and committed at its end, so that a failed or stopped
// export leaves an existing file as it was. Throws ReportError when it cannot be written.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    void write(const QByteArray &data);
    void commit();
    QIODevice &device() { return m_file; }

private:
    [[noreturn]] void fail();
    QSaveFile m_file;
};

// Text items of a page as rows (by their top, in whole pixels) of cells (by their left).
struct TextCell
{
    double left = 0;
    double width = 0;
    QString text;
    QVariant value;
    const PreparedItem *item = nullptr; // valid while the page lives
};
using TextRows = std::map<long, std::vector<TextCell>>;
TextRows textRows(const PreparedPage &page, bool splitLines);

void exportCsv(const PageSource &pages, const QString &fileName, const ExportProgress &progress);
void exportText(const PageSource &pages, const QString &fileName, const ExportProgress &progress);
void exportXls(const PageSource &pages, const QString &fileName, const ExportProgress &progress);
void exportSpreadsheetXml(const PageSource &pages, const QString &fileName,
                          const ExportProgress &progress);
void exportHtml(const PageSource &pages, const QString &fileName, const ExportProgress &progress);
void exportRtf(const PageSource &pages, const QString &fileName, const ExportProgress &progress);

} // namespace Reports::ExportWriters
