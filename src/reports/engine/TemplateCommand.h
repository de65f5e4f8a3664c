#pragma once

#include <QStringList>

class QString;
class QTextStream;

namespace Reports {

class Report;
enum class ExportFormat;

// pelvora-cli sablon TEMPLATE.fr3 --cikti FILE [--veri NAME=FILE.csv ...] [--degisken NAME=VALUE
// ...]
//
// `arguments` are the words after "sablon" (a leading "sablon" is skipped too). Data sets come
// from CSV files (first line the field names, ";" between fields, UTF-8 or Windows-1254;
// "1.234,50" becomes a number and "05.03.2023" a date); variables from the command line; the
// output format from the extension (.pdf .html .xls .csv .txt .png .jpg .bmp .tif).
// Returns 0 when written, 1 on a broken template or a failed preparation or export, 2 on bad
// arguments. Needs a QGuiApplication (the offscreen platform will do) for fonts.
int runTemplateCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Prepares a loaded report and writes it to `outputFile` in `format`, saying on `err` what
// the engine left out of the template; returns 0 when written, 1 (the reason on `err`) when
// the preparation or the export failed.
int writeReport(Report &report, const QString &outputFile, ExportFormat format, QTextStream &out,
                QTextStream &err);

} // namespace Reports
