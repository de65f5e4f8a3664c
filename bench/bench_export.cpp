// Measures the grid export on the all-movements list of a company of a million movements (by
// default): reads Tbl_Kart_Hareketleri, shows it through a grid model with the list's columns
// (a running balance and footer sums among them), writes it to an .xls workbook and to a .csv
// file, and reads the workbook back with freexl. Prints rows per second of each step, the file
// sizes, the rows freexl finds and the process's peak memory; asserts nothing.
//
//   pelvora-bench-export [--hareket N] [--kart N] [--klasor DIR] [--tekrar N]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "main/ListDefinitions.h"
#include "reports/GridExport.h"
#include "ui/GridModel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <freexl.h>
#include <sys/resource.h>

namespace {

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Rows of every worksheet together, and the worksheets.
std::pair<qint64, unsigned> workbookRows(const QString &path)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return {-1, 0};
    unsigned sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    qint64 rows = 0;
    for (unsigned short sheet = 0; sheet < sheets; ++sheet) {
        unsigned sheetRows = 0;
        unsigned short columns = 0;
        freexl_select_active_worksheet(handle, sheet);
        freexl_worksheet_dimensions(handle, &sheetRows, &columns);
        rows += sheetRows;
    }
    freexl_close(handle);
    return {rows, sheets};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Liste dışa aktarımının ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(1);
    common.addTo(parser);
    parser.process(application);

    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        TFrm_DataModule dm;
        dm.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        dm.Database.open();

        QElapsedTimer timer;
        timer.start();
        dm.Tbl_Kart_Hareketleri.open();
        const double read = seconds(timer);
        GridModel model(dm.Ds_Kart_Hareketleri, ListDefinitions::of(ListKind::Hareketler).columns);
        const int rows = model.rowCount();
        out << QStringLiteral("Satır: %1, okuma: %2 sn, bellek: %3 MB\n")
                   .arg(rows)
                   .arg(read, 0, 'f', 2)
                   .arg(peakMegabytes(), 0, 'f', 1);
        out.flush();

        QTemporaryDir folder;
        for (const QString &name : {QStringLiteral("liste.xls"), QStringLiteral("liste.csv")}) {
            const QString file = folder.filePath(name);
            double best = -1;
            for (int run = 0; run < common.repeatCount(parser); ++run) {
                timer.restart();
                GridExport::write(model, file);
                const double elapsed = seconds(timer);
                best = best < 0 ? elapsed : std::min(best, elapsed);
            }
            out << QStringLiteral("%1: %2 sn, %3 satır/sn, %4 MB dosya, en çok bellek: %5 MB\n")
                       .arg(name)
                       .arg(best, 0, 'f', 2)
                       .arg(qint64(rows / best))
                       .arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 1)
                       .arg(peakMegabytes(), 0, 'f', 1);
            out.flush();
        }

        timer.restart();
        const auto [found, sheets] = workbookRows(folder.filePath(QStringLiteral("liste.xls")));
        out << QStringLiteral("freexl: %1 satır (%2 sayfa, başlık ve alt toplam dahil), %3 sn\n")
                   .arg(found)
                   .arg(sheets)
                   .arg(seconds(timer), 0, 'f', 2);
        dm.Database.close();
    } catch (const ProgramError &error) {
        out << error.displayText() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
