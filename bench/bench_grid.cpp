// The all-cards movement list in a banded grid on the benchmark company (a million movements
// by default), the columns of the "Kart Hareketleri Tümü" tab, fitted to their content:
//   - the first screen: openIncrementally() and one turn of the event loop (the grid painted);
//   - the whole list with the grid attached, to fetchFinished, against the same statement
//     fetched bare through the client library (every row), and the ratio;
//   - the longest turn of the event loop while the rows arrive (how long the window is deaf);
// then, on the rows in memory, each --tekrar times (median printed): a keystroke in the filter
// row of a text column, a sort of the model by a text column, the running balance and the
// footer sums computed again, and a header-click sort in the grid (measuring and painting
// included). Ends with the peak memory (VmHWM). Asserts nothing.
//
//   pelvora-bench-grid [--hareket N] [--kart N] [--klasor DIR] [--tekrar N]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "main/ListDefinitions.h"
#include "ui/BandedGrid.h"
#include "ui/GridModel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tüm kart hareketleri ızgarasının ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(3);
    common.addTo(parser);
    parser.process(application);
    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        TFrm_DataModule module;
        module.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        module.Database.open();
        Dataset &list = module.Tbl_Kart_Hareketleri;

        fb::Statement bare(module.Database.connection(), list.selectSql().join(QLatin1Char('\n')));
        BandedGrid grid;
        grid.setDataSource(module.Ds_Kart_Hareketleri,
                           ListDefinitions::of(ListKind::Hareketler).columns);
        grid.setColumnsFitContent(true);
        grid.resize(1400, 800);
        grid.show();
        QCoreApplication::processEvents();

        // The longest turn of the event loop while the rows arrive.
        QElapsedTimer turn;
        double longestTurn = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestTurn = std::max(longestTurn, milliseconds(turn));
            turn.restart();
        });
        QEventLoop loop;
        QObject::connect(&list, &Dataset::fetchFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        std::vector<double> bareFetch, firstScreen, whole;
        qint64 rows = 0;
        int firstRows = 0;
        QElapsedTimer timer;
        for (int run = 0; run < common.repeatCount(parser); ++run) {
            timer.start();
            bare.execute();
            rows = 0;
            while (bare.next())
                ++rows;
            bareFetch.push_back(milliseconds(timer));

            list.close();
            QCoreApplication::processEvents();
            timer.restart();
            list.openIncrementally();
            QCoreApplication::processEvents();
            firstScreen.push_back(milliseconds(timer));
            firstRows = grid.rowCount();
            turn.start();
            ticker.start();
            if (list.isFetching())
                loop.exec();
            ticker.stop();
            QCoreApplication::processEvents();
            whole.push_back(milliseconds(timer));
        }

        GridModel bareModel(module.Ds_Kart_Hareketleri,
                            ListDefinitions::of(ListKind::Hareketler).columns);
        const int text = grid.columnOf(QStringLiteral("ACIKLAMA"));
        const int balance = grid.columnOf(QStringLiteral("Bakiye"));
        std::vector<double> keystroke, modelSort, totals, gridSort;
        int filtered = 0;
        for (int run = 0; run < common.repeatCount(parser); ++run) {
            // The second keystroke of a search: "ma" after "m".
            grid.setFilterText(text, QStringLiteral("m"));
            QCoreApplication::processEvents();
            timer.restart();
            grid.setFilterText(text, QStringLiteral("ma"));
            QCoreApplication::processEvents();
            keystroke.push_back(milliseconds(timer));
            filtered = grid.rowCount();
            grid.clearFilters();
            QCoreApplication::processEvents();

            // A model of its own, in no view, so that the sort and the totals are timed apart
            // (a view's repaint would compute the totals inside the sort).
            timer.restart();
            bareModel.sort(text, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            modelSort.push_back(milliseconds(timer));
            timer.restart();
            bareModel.runningBalance(bareModel.rowCount() - 1, balance);
            for (int column = 0; column < bareModel.columnCount(); ++column)
                bareModel.footerValue(column);
            totals.push_back(milliseconds(timer));
            bareModel.clearSort();

            timer.restart();
            grid.sortByColumn(grid.columnOf(QStringLiteral("KART_SAHIBI")));
            QCoreApplication::processEvents();
            gridSort.push_back(milliseconds(timer));
            grid.clearSort();
            QCoreApplication::processEvents();
        }

        out << QStringLiteral("Satır: %1 (ızgarada %2), %3 tekrar, ortanca\n")
                   .arg(rows)
                   .arg(grid.rowCount())
                   .arg(common.repeatCount(parser));
        const auto line = [&](const QString &what, double value) {
            out << QStringLiteral("%1: %2 ms\n").arg(what, -52).arg(value, 0, 'f', 1);
        };
        line(QStringLiteral("İlk ekran (%1 satır, çizilmiş)").arg(firstRows), median(firstScreen));
        line(QStringLiteral("Tamamı ızgarayla, parça parça"), median(whole));
        line(QStringLiteral("Aynı komut, istemci kütüphanesiyle yalın"), median(bareFetch));
        out << QStringLiteral("%1: %2\n")
                   .arg(QStringLiteral("Oran (ızgarayla tamamı / yalın)"), -52)
                   .arg(median(whole) / median(bareFetch), 0, 'f', 2);
        line(QStringLiteral("Okurken olay döngüsünün en uzun turu (hepsinde)"), longestTurn);
        line(QStringLiteral("Süzme satırında bir tuş (Açıklama, %1 satır)").arg(filtered),
             median(keystroke));
        line(QStringLiteral("Sıralama, görünümsüz model (Açıklama)"), median(modelSort));
        line(QStringLiteral("Yürüyen bakiye ve alt toplamlar"), median(totals));
        line(QStringLiteral("Sıralama, başlık tıklaması (ölçme, çizim dahil)"), median(gridSort));
        out << QStringLiteral("%1: %2 MB\n")
                   .arg(QStringLiteral("En yüksek bellek (VmHWM)"), -52)
                   .arg(peakMegabytes(), 0, 'f', 1);
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
