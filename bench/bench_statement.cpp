// Measures the build of the statement table ("Kart Hesap Kesim-Son Ödeme") on a company of a
// million movements (by default) against one set-based statement that computes the same sums
// (balance before the period, the period's spendings and payments, the overall balance and the
// remaining instalments) for all cards in one pass. Prints both times and their ratio, and the
// time of the per-card queries when asked (--kart-basina); asserts nothing.
//
//   pelvora-bench-statement [--hareket N] [--kart N] [--klasor DIR] [--tekrar N] [--tarih
//   GG.AA.YYYY]
//                           [--kart-basina]
//
// The company is made once in DIR (default build/bench-data) and reused on later runs.
#include "BenchCompany.h"
#include "calendar/StatementCalendar.h"
#include "data/ConnectionSettings.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "main/StatementTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The best of `repeats` wall-clock times of `work`, in ms.
double bestTime(int repeats, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

// One statement for all cards: one pass over the movements grouped by card with the four
// conditional sums, and the instalments grouped by card. It takes one statement period for
// every card (the first card's): the cost of the pass does not depend on which dates are
// compared. The grouping key is an expression so that the rows are read in a natural scan and
// sorted, the faster plan for an aggregate over the whole table.
const char *referenceSql = "SELECT KART_ID + 0 AS KART_ID,\n"
                           "       SUM(IIF(TARIH < :E, HARCAMA - ODEME, 0)) AS ONCEKI,\n"
                           "       SUM(IIF(TARIH >= :E AND TARIH <= :F, HARCAMA, 0)) AS HARCAMA,\n"
                           "       SUM(IIF(TARIH >= :E AND TARIH <= :F, ODEME, 0)) AS ODEME,\n"
                           "       SUM(HARCAMA - ODEME) AS GENEL,\n"
                           "       CAST(0 AS NUMERIC(18,2)) AS TAKSIT\n"
                           "FROM KREDI_KART_HAREKET GROUP BY 1\n"
                           "UNION ALL\n"
                           "SELECT KART_ID + 0, 0, 0, 0, 0, SUM(HARCAMA)\n"
                           "FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0 AND VALOR > :E GROUP BY 1";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ekstre tablosunun ölçümü."));
    parser.addHelpOption();
    const BenchOptions common(3);
    common.addTo(parser);
    const QCommandLineOption date(QStringLiteral("tarih"), QStringLiteral("Hesaplama günü."),
                                  QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption perCardToo(
        QStringLiteral("kart-basina"),
        QStringLiteral(
            "Kart başına dört sorguyla kurmayı da ölçer (bir milyon harekette dakikalar sürer)."));
    parser.addOptions({date, perCardToo});
    parser.process(application);

    fb::Runtime::configure();
    try {
        const QDate today =
            parser.isSet(date)
                ? Formats::parseDate(parser.value(date)).value_or(QDate::currentDate())
                : QDate::currentDate();
        const QString path = common.company(parser);
        TFrm_DataModule module;
        module.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        module.Database.open();
        const int times = common.repeatCount(parser);

        using Mode = StatementTable::Mode;
        QList<StatementTable::Row> table;
        StatementTable::build(module, Mode::MainAndSupplementary, today, table); // warms the cache
        const double build = bestTime(times, [&] {
            StatementTable::build(module, Mode::MainAndSupplementary, today, table);
        });
        const qsizetype rows = table.size();
        const double buildMain =
            bestTime(times, [&] { StatementTable::build(module, Mode::MainOnly, today, table); });

        // The reference statement with the first card's statement period.
        const QVariant firstCard = module.Database.connection().selectValue(
            QStringLiteral("SELECT FIRST 1 HESAP_KESIM_TARIHI || ',' || SON_ODEME_TARIHI "
                           "FROM KREDI_KARTI WHERE AKTIF = 1 ORDER BY ID"));
        const QStringList days = firstCard.toString().split(QLatin1Char(','));
        const auto period =
            StatementCalendar::openStatement(days.value(0).toInt(), days.value(1).toInt(), today);
        fb::Statement reference(module.Database.connection(), QString::fromLatin1(referenceSql));
        reference.setParameter(QStringLiteral("E"), period ? period->previousCutOff : today);
        reference.setParameter(QStringLiteral("F"), period ? period->cutOff : today);
        qint64 referenceRows = 0;
        const double set = bestTime(times, [&] {
            reference.execute();
            referenceRows = 0;
            while (reference.next())
                ++referenceRows;
        });

        double perCard = -1;
        if (parser.isSet(perCardToo))
            perCard = bestTime(1, [&] {
                StatementTable::build(module, Mode::MainAndSupplementary, today, table,
                                      StatementTable::Method::PerCard);
            });
        const qint64 movementCount =
            module.Database.connection()
                .selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KART_HAREKET"))
                .toLongLong();

        out << QStringLiteral(
                   "Hareket: %1, ekstre satırı: %2 (referans: %3), gün %4, en iyi %5 çalıştırma\n")
                   .arg(movementCount)
                   .arg(rows)
                   .arg(referenceRows)
                   .arg(Formats::date(today))
                   .arg(times);
        out << QStringLiteral("Tek sorgu (referans)            : %1 ms\n").arg(set, 0, 'f', 1);
        out << QStringLiteral("Ekstre, Asıl ve Ek Kart         : %1 ms\n").arg(build, 0, 'f', 1);
        out << QStringLiteral("Ekstre, Sadece Asıl Kart        : %1 ms\n")
                   .arg(buildMain, 0, 'f', 1);
        if (perCard >= 0)
            out << QStringLiteral("Ekstre, kart başına 4 sorgu     : %1 ms (bir çalıştırma)\n")
                       .arg(perCard, 0, 'f', 1);
        out << QStringLiteral("Oran (ekstre / tek sorgu)       : %1 (hedef en çok 2)\n")
                   .arg(build / set, 0, 'f', 2);
        out << QStringLiteral("Oran (sadece asıl / tek sorgu)  : %1\n")
                   .arg(buildMain / set, 0, 'f', 2);
        module.Database.close();
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
