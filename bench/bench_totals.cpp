// Measures the all-cards totals query of the "Kart Toplam Raporu" tab against one plain
// set-based statement that computes the same rows (every active card's sums, joined and grouped
// in one statement, no hint to the optimizer), on a company of a million movements (by
// default) made by the demo generator. Checks that both give the same rows, prints both times
// and their ratio; asserts nothing.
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

// One card's figures as a statement gives them, for comparing two statements' rows.
using Rows = std::vector<QStringList>;

// Runs a query to its last row and returns the best of `repeats` wall-clock times in ms, with
// the rows of the last run (every column as text, sorted).
double bestTime(fb::Connection &db, const QString &sql, int repeats, Rows *rows)
{
    fb::Statement statement(db, sql);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        rows->clear();
        QElapsedTimer timer;
        timer.start();
        statement.execute();
        while (statement.next()) {
            QStringList row;
            for (int column = 0; column < statement.columnCount(); ++column)
                row << statement.value(column).toString();
            rows->push_back(row);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(rows->begin(), rows->end());
    return *std::min_element(times.begin(), times.end());
}

// The same rows as CompanyQueries::cardTotals() written the plain set-based way: the active
// cards joined to their movements and grouped by the card.
const char *const plainTotals = "select k.id, k.kart_aciklama, k.kart_no, k.kart_limiti,\n"
                                "       sum(h.harcama), sum(h.odeme), sum(h.odeme - h.harcama),\n"
                                "       k.kart_limiti - sum(h.harcama - h.odeme)\n"
                                "from kredi_karti k\n"
                                "join kredi_kart_hareket h on h.kart_id = k.id\n"
                                "where k.aktif = 1\n"
                                "group by k.id, k.kart_aciklama, k.kart_no, k.kart_limiti";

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
        const qint64 movementCount =
            db.selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KART_HAREKET")).toLongLong();
        Rows reference, totalsRows, writtenRows;
        const double plain = bestTime(db, QString::fromLatin1(plainTotals), times, &reference);
        const double totals = bestTime(db, CompanyQueries::cardTotals(), times, &totalsRows);
        const double written =
            bestTime(db, CompanyQueries::cardTotalsAsWritten(), times, &writtenRows);
        out << QStringLiteral("Hareket: %1, kart satırı: %2, en iyi %3 çalıştırma\n")
                   .arg(movementCount)
                   .arg(totalsRows.size())
                   .arg(times);
        out << QStringLiteral("Aynı satırlar (toplamlar = düz komut = ilk yazılış): %1\n")
                   .arg(totalsRows == reference && writtenRows == reference
                            ? QStringLiteral("evet")
                            : QStringLiteral("HAYIR"));
        out << QStringLiteral("Düz gruplayan komut     : %1 ms\n").arg(plain, 0, 'f', 1);
        out << QStringLiteral("Kart toplamları sorgusu : %1 ms\n").arg(totals, 0, 'f', 1);
        out << QStringLiteral("Oran (toplamlar / düz komut): %1\n").arg(totals / plain, 0, 'f', 2);
        out << QStringLiteral("Kartın sütunlarıyla gruplayan ilk yazılış: %1 ms (oran %2)\n")
                   .arg(written, 0, 'f', 1)
                   .arg(written / plain, 0, 'f', 2);
        db.close();
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
