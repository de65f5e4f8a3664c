// Four users on one company of a Firebird server, working through the ledger at once: random
// spendings of every kind, payments, plans, changes, deletions and card changes (SoakClient).
// Prints operations per second and the conflicts the users met, then checks the data as the
// test does in short: one movement per spending and payment, whole plans.
//
//   pelvora-bench-soak HOST[/PORT]:/FOLDER USER PASSWORD [OPERATIONS=1000] [USERS=4]
//
// The folder is the server's; a new company database is made there and dropped at the end.

#include "SoakClient.h"
#include "data/Schema.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QUuid>
#include <memory>
#include <vector>

// Runs in one of two roles. With "--istemci" and exactly seven arguments after the program name,
// it acts as one user and exits with that user's own status. Otherwise it coordinates: it creates
// the company, starts the users as child processes, adds up their reports, checks the data and
// drops the database. It exits with 2 on too few arguments and 1 on any failure or bad data.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    fb::Runtime::configure();
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    // A user of the run: the same program started again.
    if (arguments.value(1) == QLatin1String("--istemci") && arguments.size() == 8) {
        const SoakClient::Result result = SoakClient::run(
            {arguments.at(2), arguments.at(3), arguments.at(4)}, arguments.at(5).toInt(),
            arguments.at(6).toInt(), arguments.at(7).toUInt(), out);
        out.flush();
        fb::Runtime::shutdown();
        return result.failures == 0 ? 0 : 1;
    }
    // The server path, user and password are required; the operation and user counts fall back to
    // 1000 and 4.
    if (arguments.size() < 4) {
        QTextStream(stderr) << "Kullanım: pelvora-bench-soak SUNUCU[/KAPI]:/KLASÖR KULLANICI "
                               "ŞİFRE [İŞLEM=1000] [KULLANICI_SAYISI=4]\n";
        return 2;
    }
    const int operations = arguments.value(4, QStringLiteral("1000")).toInt();
    const int users = arguments.value(5, QStringLiteral("4")).toInt();
    // Each run gets a new file name from a random UUID in its 32-hex-digit form, so runs on the
    // same server folder never reuse a database.
    const fb::ConnectionParameters parameters{
        arguments.at(1) +
            QStringLiteral("/soak-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)),
        arguments.at(2), arguments.at(3)};
    int status = 0;
    try {
        fb::Connection db;
        Schema::createDatabase(db, parameters, Schema::Kind::Company);
        SoakClient::prepareCompany(db);

        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int user = 1; user <= users; ++user) {
            // Every child is started before any is awaited, so the users work at the same time.
            // The seed is user × 7919, so each user differs; for example, user 3 gets 23757.
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--istemci"), parameters.database, parameters.user,
                                parameters.password, QString::number(user),
                                QString::number(operations), QString::number(user * 7919)});
        }
        qint64 done = 0, conflicts = 0, failures = 0;
        for (auto &run : runs) {
            // Children are awaited in start order, and each child's output is read only once it
            // has finished.
            run->waitForFinished(-1);
            for (const QString &line : QString::fromUtf8(run->readAllStandardOutput())
                                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList words = line.split(QLatin1Char(' '));
                // An "R" line carries done, conflicts and failures, which are summed over the
                // users. "F" lines are echoed and any other line is ignored.
                if (words.at(0) == QLatin1String("R")) {
                    done += words.at(1).toLongLong();
                    conflicts += words.at(2).toLongLong();
                    failures += words.at(3).toLongLong();
                } else if (words.at(0) == QLatin1String("F")) {
                    out << line << '\n';
                }
            }
            // A child that crashed counts as one extra failure, even if it printed no "R" line.
            if (run->exitStatus() != QProcess::NormalExit)
                ++failures;
        }
        // The time runs from the first start to the last child's end, so it includes process
        // startup.
        const double seconds = timer.elapsed() / 1000.0;
        // Commits and keeps the transaction, so the checks below start from a new point after the
        // users' work.
        db.commitRetaining();
        // Counts spendings and payments that do not have exactly one movement with the same id and
        // amount.
        const qint64 unmirrored =
            db.selectValue(QStringLiteral(
                               "SELECT (SELECT COUNT(*) FROM KREDI_KART_HARCAMA h WHERE (SELECT "
                               "COUNT(*) FROM KREDI_KART_HAREKET m WHERE m.HARCAMA_ID = h.ID AND "
                               "m.HARCAMA = h.HARCAMA) <> 1) + (SELECT COUNT(*) FROM "
                               "KREDI_KART_ODEME o WHERE (SELECT COUNT(*) FROM KREDI_KART_HAREKET "
                               "m WHERE m.ODEME_ID = o.ID AND m.ODEME = o.ODEME) <> 1) FROM "
                               "RDB$DATABASE"))
                .toLongLong();
        // Counts instalment plans whose spendings span more than one card.
        const qint64 brokenPlans =
            db.selectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT TAKSIT_ID FROM "
                                          "KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0 GROUP BY "
                                          "TAKSIT_ID HAVING COUNT(DISTINCT KART_ID) > 1)"))
                .toLongLong();
        out << QStringLiteral("%1 kullanıcı × %2 işlem: %3 işlem %4 sn, %5 işlem/sn; %6 çakışma "
                              "(kullanıcıya açıklandı), %7 beklenmeyen hata, %8 eşsiz hareket, "
                              "%9 bozuk taksit\n")
                   .arg(users)
                   .arg(operations)
                   .arg(done)
                   .arg(seconds, 0, 'f', 1)
                   .arg(done / seconds, 0, 'f', 1)
                   .arg(conflicts)
                   .arg(failures)
                   .arg(unmirrored)
                   .arg(brokenPlans);
        // Conflicts alone do not fail the run; failures and either check do.
        status = failures == 0 && unmirrored == 0 && brokenPlans == 0 ? 0 : 1;
        // Reached only without an exception; after an error the database stays on the server.
        db.drop();
    } catch (const ProgramError &error) {
        out << error.displayText() << '\n' << error.detail() << '\n';
        status = 1;
    }
    out.flush();
    fb::Runtime::shutdown();
    return status;
}
