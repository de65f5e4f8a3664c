// Measures the all-cards totals query of the "Kart Toplam Raporu" tab against a bare
// SELECT SUM over the movement table, on a company of a million movements (by default) made
// by the demo generator. Prints both times and their ratio; asserts nothing.
//
//   pelvora-bench [--hareket N] [--kart N] [--klasor DIR] [--tekrar N]
//
// The company is made once in DIR (default build/bench-data) and reused on later runs.
#include "BenchCompany.h"
#include "data/CompanyQueries.h"
#include "data/ConnectionSettings.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

// Runs a query to its last row and returns the best of `repeats` wall-clock times in ms.
double bestTime(fb::Connection &db, const QString &sql, int repeats, qint64 *rows)
{
    fb::Statement statement(db, sql);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        statement.execute();
        qint64 count = 0;
        while (statement.next())
            ++count;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        *rows = count;
    }
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kart toplamları sorgusunun ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(5);
    common.addTo(parser);
    parser.process(application);

    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        const fb::ConnectionParameters parameters =
            ConnectionSettings::defaults().parametersFor(path);
        fb::Connection db;
        db.open(parameters);
        const int times = common.repeatCount(parser);
        qint64 movementCount = 0, cardRows = 0;
        const double bare = bestTime(db,
                                     QStringLiteral("SELECT SUM(HARCAMA), SUM(ODEME), COUNT(*) "
                                                    "FROM KREDI_KART_HAREKET"),
                                     times, &movementCount);
        movementCount =
            db.selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KART_HAREKET")).toLongLong();
        const double totals = bestTime(db, CompanyQueries::cardTotals(), times, &cardRows);
        qint64 writtenRows = 0;
        const double written =
            bestTime(db, CompanyQueries::cardTotalsAsWritten(), times, &writtenRows);
        out << QStringLiteral("Hareket: %1, kart satırı: %2, en iyi %3 çalıştırma\n")
                   .arg(movementCount)
                   .arg(cardRows)
                   .arg(times);
        out << QStringLiteral("SELECT SUM (çıplak)     : %1 ms\n").arg(bare, 0, 'f', 1);
        out << QStringLiteral("Kart toplamları sorgusu : %1 ms\n").arg(totals, 0, 'f', 1);
        out << QStringLiteral("Oran (toplamlar / SUM)  : %1\n").arg(totals / bare, 0, 'f', 2);
        out << QStringLiteral("Kartın sütunlarıyla gruplayan ilk yazılış: %1 ms (oran %2)\n")
                   .arg(written, 0, 'f', 1)
                   .arg(written / bare, 0, 'f', 2);
        db.close();
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
