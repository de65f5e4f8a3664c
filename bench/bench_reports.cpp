// Prepares a 10,000-row list report (two passes, for its "Sayfa N / M" footer) and exports it
// to PDF; prints the times and pages per second. No assertions: a measurement, not a test.
#include "reports/engine/Export.h"
#include "reports/engine/Report.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    QStandardItemModel model(rows, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("TARIH"), QStringLiteral("ACIKLAMA"), QStringLiteral("TUTAR")});
    for (int row = 0; row < rows; ++row) {
        model.setData(model.index(row, 0), QDate(2024, 1, 1).addDays(row % 365));
        model.setData(
            model.index(row, 1),
            QStringLiteral("Harcama %1 - market, akaryakıt ya da kırtasiye").arg(row + 1));
        model.setData(model.index(row, 2), (row % 997) * 1.37 + 5);
    }

    Reports::Report report;
    try {
        report.load(QStringLiteral(PELVORA_SOURCE_DIR "/tests/fixtures/reports/liste.fr3"));
        report.setDataSet(QStringLiteral("Fr_Rapor"), &model);
        QElapsedTimer timer;
        timer.start();
        const Reports::PreparedReport prepared = report.prepare();
        const double prepareSeconds = double(timer.nsecsElapsed()) / 1e9;
        const int pages = int(prepared.pages.size());

        QTemporaryDir folder;
        timer.restart();
        Reports::exportReport(prepared, folder.filePath(QStringLiteral("liste.pdf")),
                              Reports::ExportFormat::Pdf);
        const double pdfSeconds = double(timer.nsecsElapsed()) / 1e9;

        out << QStringLiteral("%1 satır, %2 sayfa\n").arg(rows).arg(pages);
        out << QStringLiteral("hazırlama (iki geçiş): %1 s, %2 sayfa/s\n")
                   .arg(prepareSeconds, 0, 'f', 3)
                   .arg(pages / prepareSeconds, 0, 'f', 1);
        out << QStringLiteral("PDF: %1 s, %2 sayfa/s\n")
                   .arg(pdfSeconds, 0, 'f', 3)
                   .arg(pages / pdfSeconds, 0, 'f', 1);
        out << QStringLiteral("toplam: %1 sayfa/s\n")
                   .arg(pages / (prepareSeconds + pdfSeconds), 0, 'f', 1);
    } catch (const Reports::ReportError &error) {
        out << error.message() << '\n';
        return 1;
    }
    return 0;
}
