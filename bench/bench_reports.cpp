// The report engine on a list of 1,000, 10,000 and 1,000,000 rows (by default; or the counts
// given): the preview (time to its first page, time until every page and the page totals are
// there, peak memory, the bytes the compact pages take) and the PDF export of the same list
// (prepared into compact pages, then written page by page). Each measurement runs in a process
// of its own, so that each peak memory is its own. No assertions: a measurement, not a test.
//
//   pelvora-bench-reports [ROWS ...]
#include "reports/engine/Export.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

// A synthetic movement list: values computed from the row, so that the list itself takes no
// memory and the figures are the engine's.
class ListModel : public QAbstractTableModel
{
public:
    explicit ListModel(int rows)
        : m_rows(rows)
    {}
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *names[] = {"TARIH", "ACIKLAMA", "TUTAR"};
        return QString::fromLatin1(names[section]);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int row = index.row();
        switch (index.column()) {
        case 0:
            return QDate(2024, 1, 1).addDays(row % 365);
        case 1:
            return QStringLiteral("Harcama %1 - market, akaryakıt ya da kırtasiye").arg(row + 1);
        default:
            return (row % 997) * 1.37 + 5;
        }
    }

private:
    int m_rows;
};

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Processor time of this process (user and system), seconds: the figure that other work on a
// busy machine does not stretch.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void load(Reports::Report &report, ListModel &model)
{
    report.load(QStringLiteral(PELVORA_SOURCE_DIR "/tests/fixtures/reports/liste.fr3"));
    report.setDataSet(QStringLiteral("Fr_Rapor"), &model);
}

// The preview as a user opens it: the window with page 1, then the rest on the event loop.
int measurePreview(int rows, QTextStream &out)
{
    ListModel model(rows);
    Reports::Report report;
    load(report, model);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processorSeconds();
    Reports::ReportPreview preview(report);
    preview.show();
    QApplication::processEvents();
    const double first = seconds(timer);
    const double firstCpu = processorSeconds() - cpuStart;
    const int firstPages = preview.pageCount();
    while (preview.isPreparing())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double total = seconds(timer);
    const double totalCpu = processorSeconds() - cpuStart;
    const int pages = preview.pageCount();
    const auto *store = dynamic_cast<const Reports::PageStore *>(&preview.pages());
    const double storeMb = store ? double(store->byteSize()) / 1048576.0 : -1;
    out << QStringLiteral("önizleme %1 satır: ilk sayfa %2 s (işlemci %3 s; %4 sayfa hazırdı), "
                          "%5 sayfa ve toplamları %6 s (işlemci %7 s), sayfalar %8 MB (%9 "
                          "kB/sayfa), en çok bellek %10 MB\n")
               .arg(rows)
               .arg(first, 0, 'f', 3)
               .arg(firstCpu, 0, 'f', 3)
               .arg(firstPages)
               .arg(pages)
               .arg(total, 0, 'f', 2)
               .arg(totalCpu, 0, 'f', 2)
               .arg(storeMb, 0, 'f', 1)
               .arg(pages ? storeMb * 1024 / pages : 0, 0, 'f', 1)
               .arg(peakMegabytes(), 0, 'f', 0);
    return 0;
}

// The PDF export: prepared into compact pages, then painted into the file page by page.
int measurePdf(int rows, QTextStream &out)
{
    ListModel model(rows);
    Reports::Report report;
    load(report, model);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processorSeconds();
    Reports::Preparation preparation(report);
    preparation.finish();
    const double prepared = seconds(timer);
    const double preparedCpu = processorSeconds() - cpuStart;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("liste.pdf"));
    timer.restart();
    Reports::exportReport(preparation.pages(), file, Reports::ExportFormat::Pdf);
    const double written = seconds(timer);
    const double writtenCpu = processorSeconds() - cpuStart - preparedCpu;
    const int pages = preparation.pages().pageCount();
    out << QStringLiteral("PDF %1 satır: %2 sayfa, hazırlama %3 s (işlemci %4 s), yazma %5 s "
                          "(işlemci %6 s), toplam %7 s, dosya %8 MB, en çok bellek %9 MB\n")
               .arg(rows)
               .arg(pages)
               .arg(prepared, 0, 'f', 2)
               .arg(preparedCpu, 0, 'f', 2)
               .arg(written, 0, 'f', 2)
               .arg(writtenCpu, 0, 'f', 2)
               .arg(prepared + written, 0, 'f', 2)
               .arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1)
               .arg(peakMegabytes(), 0, 'f', 0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QStringList arguments = application.arguments().mid(1);
    try {
        // A child measures one thing: "--olc onizleme|pdf ROWS".
        if (arguments.size() == 3 && arguments[0] == QLatin1String("--olc")) {
            const int rows = arguments[2].toInt();
            return arguments[1] == QLatin1String("pdf") ? measurePdf(rows, out)
                                                        : measurePreview(rows, out);
        }
    } catch (const Reports::ReportError &error) {
        out << error.message() << '\n';
        return 1;
    }
    if (arguments.isEmpty())
        arguments = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("1000000")};
    for (const QString &rows : arguments) {
        for (const QString &what : {QStringLiteral("onizleme"), QStringLiteral("pdf")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(application.applicationFilePath(), {QStringLiteral("--olc"), what, rows});
            child.waitForFinished(-1);
            if (child.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}
