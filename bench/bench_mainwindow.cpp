// Measures the main window on a company of a million movements (by default): the time from
// creating it to a shown window with the card list, the first card's lists and its totals, and
// the time of a selected-card change (date lines, period, spending list, distribution, totals)
// for every active card in turn. Prints the best start, the mean and the slowest change, and the
// time of one bare read of the slowest card's spendings for comparison; asserts nothing.
//
//   pelvora-bench-mainwindow [--hareket N] [--kart N] [--klasor DIR] [--tekrar N]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "main/TFRMANAFORM.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ana pencerenin ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(3);
    common.addTo(parser);
    parser.process(application);

    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        QTemporaryDir settingsFolder;
        TFrm_DataModule_Firma registry;
        TFrm_DataModule dm;
        TFrm_DataModule_Rapor reports;
        AppContext context(registry, dm, reports, Settings(settingsFolder.path()));
        dm.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        dm.Database.open();

        double bestStart = -1;
        for (int run = 0; run < common.repeatCount(parser); ++run) {
            dm.Tbl_Kredi_Karti.close();
            QElapsedTimer timer;
            timer.start();
            auto *window = new TFRMANAFORM(context);
            window->show();
            const double start = double(timer.nsecsElapsed()) / 1e6;
            bestStart = bestStart < 0 ? start : std::min(bestStart, start);
            delete window;
        }

        auto *window = new TFRMANAFORM(context);
        window->show();
        Dataset &cards = dm.Tbl_Kredi_Karti;
        double total = 0;
        double slowest = 0;
        QVariant slowestCard;
        for (int row = 0; row < cards.recordCount(); ++row) {
            QElapsedTimer timer;
            timer.start();
            cards.setCurrentRow(row);
            const double change = double(timer.nsecsElapsed()) / 1e6;
            total += change;
            if (change > slowest) {
                slowest = change;
                slowestCard = cards.value(QStringLiteral("ID"));
            }
        }

        fb::Statement bare(dm.Database.connection(),
                           QStringLiteral("SELECT * FROM KREDI_KART_HARCAMA WHERE KART_ID = :ID"));
        bare.setParameter(QStringLiteral("ID"), slowestCard);
        QElapsedTimer timer;
        timer.start();
        bare.execute();
        qint64 spendings = 0;
        while (bare.next())
            ++spendings;
        const double bareRead = double(timer.nsecsElapsed()) / 1e6;

        const qint64 movements =
            dm.Database.connection()
                .selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KART_HAREKET"))
                .toLongLong();
        out << QStringLiteral("Hareket: %1, etkin kart: %2\n")
                   .arg(movements)
                   .arg(cards.recordCount());
        out << QStringLiteral("Açılış (pencere, kart listesi, ilk kart)   : %1 ms\n")
                   .arg(bestStart, 0, 'f', 1);
        out << QStringLiteral("Kart değişimi, ortalama                    : %1 ms\n")
                   .arg(cards.recordCount() ? total / cards.recordCount() : 0.0, 0, 'f', 1);
        out << QStringLiteral("Kart değişimi, en yavaş (kart %1)          : %2 ms\n")
                   .arg(slowestCard.toString())
                   .arg(slowest, 0, 'f', 1);
        out << QStringLiteral("Aynı kartın %1 harcamasını yalın okuma     : %2 ms\n")
                   .arg(spendings)
                   .arg(bareRead, 0, 'f', 1);
        delete window;
        dm.Database.close();
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
