// Opens the all-cards movement list (Tbl_Kart_Hareketleri) on the benchmark company, three
// times by default, and prints the minimum and the median of:
//   - the first screen: openIncrementally() until its first rows are there;
//   - the whole list read incrementally, from the call to fetchFinished, the event loop running;
//   - the whole list read at once (open());
//   - the same statement fetched bare through the client library (fb::Statement, every row);
// and the ratios of the two whole reads to the bare fetch. With --tum-listeler it then opens
// every list of the company module at once and prints the peak memory of the process (VmHWM)
// against 400 MB. With --tarama it also reads the same rows by a plain scan of the table and
// orders them in memory (how the list was read before its order came from an index). Asserts
// nothing.
//
//   pelvora-bench-dataset [--hareket N] [--kart N] [--klasor DIR] [--tekrar N] [--tum-listeler]
//                         [--tarama]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const { return ::median(values); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tüm kart hareketleri listesinin ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(3);
    common.addTo(parser);
    const QCommandLineOption everyList(QStringLiteral("tum-listeler"),
                                       QStringLiteral("Sonunda bütün listeleri açıp en yüksek "
                                                      "belleği yaz."));
    parser.addOption(everyList);
    const QCommandLineOption oldWay(QStringLiteral("tarama"),
                                    QStringLiteral("Aynı satırları tablo taramasıyla okuyup "
                                                   "bellekte sıralamayı da ölç."));
    parser.addOption(oldWay);
    parser.process(application);
    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        TFrm_DataModule module;
        module.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        module.Database.open();
        Dataset &list = module.Tbl_Kart_Hareketleri;
        fb::Statement bare(module.Database.connection(), list.selectSql().join(QLatin1Char('\n')));

        Figures firstScreen, incremental, whole, bareFetch;
        qint64 rows = 0;
        for (int run = 0; run < common.repeatCount(parser); ++run) {
            QElapsedTimer timer;
            timer.start();
            bare.execute();
            rows = 0;
            while (bare.next())
                ++rows;
            bareFetch.values.push_back(milliseconds(timer));

            list.close();
            QEventLoop loop;
            const auto done = QObject::connect(&list, &Dataset::fetchFinished, &loop,
                                               &QEventLoop::quit, Qt::QueuedConnection);
            timer.restart();
            list.openIncrementally();
            firstScreen.values.push_back(milliseconds(timer));
            if (list.isFetching())
                loop.exec();
            incremental.values.push_back(milliseconds(timer));
            QObject::disconnect(done);

            list.close();
            timer.restart();
            list.open();
            whole.values.push_back(milliseconds(timer));
        }

        // The same rows read by a plain scan of the table and put in order in memory, the way
        // the list was read before its order came from the index.
        Figures scanned;
        {
            Dataset scan(module.Database, QStringLiteral("Tbl_Tarama"));
            QStringList lines = list.selectSql();
            while (!lines.isEmpty() && !lines.last().startsWith(QStringLiteral("where")))
                lines.removeLast();
            scan.setSelectSql(lines);
            scan.setMemoryOrder({{QStringLiteral("KREDI_KARTI"), QStringLiteral("ID")},
                                 {QStringLiteral("KREDI_KART_HAREKET"), QStringLiteral("TARIH")}});
            for (int run = 0; parser.isSet(oldWay) && run < common.repeatCount(parser); ++run) {
                scan.close();
                QElapsedTimer timer;
                timer.start();
                scan.open();
                scanned.values.push_back(milliseconds(timer));
            }
        }

        const auto line = [&](const QString &what, const Figures &figures) {
            out << QStringLiteral("%1: en az %2 ms, ortanca %3 ms\n")
                       .arg(what, -44)
                       .arg(figures.min(), 0, 'f', 1)
                       .arg(figures.median(), 0, 'f', 1);
        };
        out << QStringLiteral("Satır: %1 (liste %2), %3 çalıştırma\n")
                   .arg(rows)
                   .arg(list.recordCount())
                   .arg(common.repeatCount(parser));
        line(QStringLiteral("İlk ekran (ilk 500 satır)"), firstScreen);
        line(QStringLiteral("Tamamı, parça parça (olay döngüsü işlerken)"), incremental);
        line(QStringLiteral("Tamamı, bir seferde (open)"), whole);
        line(QStringLiteral("Aynı komut, istemci kütüphanesiyle yalın"), bareFetch);
        if (parser.isSet(oldWay))
            line(QStringLiteral("Tarama ve bellekte sıralama (eski yol)"), scanned);
        out << QStringLiteral("Oran (parça parça / yalın), ortanca       : %1\n")
                   .arg(incremental.median() / bareFetch.median(), 0, 'f', 2);
        out << QStringLiteral("Oran (bir seferde / yalın), ortanca       : %1\n")
                   .arg(whole.median() / bareFetch.median(), 0, 'f', 2);
        out << QStringLiteral("Satırların belleği                         : %1 MB\n")
                   .arg(list.memoryUsage() / 1048576.0, 0, 'f', 1);

        if (parser.isSet(everyList)) {
            // Every list of the module open at once, as after visiting every tab; the card's
            // own lists follow the first card.
            qint64 held = 0;
            for (Dataset *dataset : module.findChildren<Dataset *>()) {
                if (dataset->selectSql().isEmpty())
                    continue;
                if (!dataset->isOpen())
                    dataset->open();
                held += dataset->memoryUsage();
            }
            out << QStringLiteral("Bütün listeler açık, satırların belleği    : %1 MB\n")
                       .arg(held / 1048576.0, 0, 'f', 1);
        }
        out << QStringLiteral("En yüksek bellek (VmHWM)                   : %1 MB (hedef 400 MB)\n")
                   .arg(peakMegabytes(), 0, 'f', 1);
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
