// Measures the main window on a company of a million movements (by default): the time from
// creating it to a shown window with the card list, the first card's lists and its totals, and
// the time of a selected-card change (date lines, period, spending list, distribution, totals)
// for every active card in turn, --tekrar times over. After each change the statements it needs
// (the spending list and the distribution for the period, the card's totals, the payment
// list) run bare through the client library on the same connection; prints the ratio of the
// changes' time to theirs.
// Asserts nothing.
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
#include <memory>
#include <vector>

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
        // The statements a card change needs, run bare on the same connection right after each
        // change: the same texts and parameters the lists ran, prepared once as the datasets
        // keep theirs, every row fetched. The card totals are Tbl_Kart_Bakiye's statement; the
        // payment list follows the card by itself with the statement it last ran.
        struct Bare
        {
            Dataset *dataset;
            std::unique_ptr<fb::Statement> statement;
            QStringList sql;
        };
        std::vector<Bare> statements;
        for (Dataset *dataset :
             {&dm.Tbl_Kart_Harcama, &dm.Tbl_Kart_Dagilim, &dm.Tbl_Kart_Bakiye, &dm.Tbl_Kart_Odeme})
            statements.push_back({dataset, nullptr, {}});
        const auto runBare = [&](const QVariant &card) {
            for (Bare &bare : statements) {
                if (!bare.statement || bare.sql != bare.dataset->selectSql()) {
                    bare.sql = bare.dataset->selectSql();
                    bare.statement = std::make_unique<fb::Statement>(
                        dm.Database.connection(), bare.sql.join(QLatin1Char('\n')));
                }
            }
            QElapsedTimer timer;
            timer.start();
            for (Bare &bare : statements) {
                for (const QString &name : bare.statement->parameterNames())
                    bare.statement->setParameter(
                        name, name == QStringLiteral("ID") ? card : bare.dataset->parameter(name));
                bare.statement->execute();
                while (bare.statement->next()) {
                }
            }
            return double(timer.nsecsElapsed()) / 1e6;
        };
        double total = 0;
        double totalBare = 0;
        double slowest = 0;
        QVariant slowestCard;
        for (int run = 0; run < common.repeatCount(parser); ++run) {
            // From the first card on to the second, ..., the last and back to the first.
            for (int step = 1; step <= cards.recordCount(); ++step) {
                QElapsedTimer timer;
                timer.start();
                cards.setCurrentRow(step % cards.recordCount());
                const double change = double(timer.nsecsElapsed()) / 1e6;
                const QVariant card = cards.value(QStringLiteral("ID"));
                totalBare += runBare(card);
                total += change;
                if (change > slowest) {
                    slowest = change;
                    slowestCard = card;
                }
            }
        }
        const int changes = cards.recordCount() * common.repeatCount(parser);

        const qint64 movements =
            dm.Database.connection()
                .selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KART_HAREKET"))
                .toLongLong();
        out << QStringLiteral("Hareket: %1, etkin kart: %2, %3 kart değişimi\n")
                   .arg(movements)
                   .arg(cards.recordCount())
                   .arg(changes);
        out << QStringLiteral("Açılış (pencere, kart listesi, ilk kart)   : %1 ms\n")
                   .arg(bestStart, 0, 'f', 1);
        out << QStringLiteral("Kart değişimi, ortalama                    : %1 ms\n")
                   .arg(changes ? total / changes : 0.0, 0, 'f', 2);
        out << QStringLiteral("Kart değişimi, en yavaş (kart %1)          : %2 ms\n")
                   .arg(slowestCard.toString())
                   .arg(slowest, 0, 'f', 2);
        out << QStringLiteral("Gerektirdiği komutlar yalın, ortalama      : %1 ms\n")
                   .arg(changes ? totalBare / changes : 0.0, 0, 'f', 2);
        out << QStringLiteral("Oran (kart değişimi / yalın komutlar)      : %1\n")
                   .arg(totalBare > 0 ? total / totalBare : 0.0, 0, 'f', 2);
        delete window;
        dm.Database.close();
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
