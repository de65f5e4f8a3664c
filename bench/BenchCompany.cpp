/*
 * Builds, on first use, a company database filled by the demo generator, and holds the options and
 * measurement helpers the benchmarks share. BenchOptions adds four options to a parser, and
 * company() hands their parsed values to benchCompany(), which returns an existing file at once.
 * The helpers turn a timer into milliseconds, reduce runs to a median and read the peak resident
 * memory.
 */
#include "BenchCompany.h"

#include "data/ConnectionSettings.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/fb/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

QString benchCompany(const QString &folder, qint64 movements, int cards)
{
    QDir().mkpath(folder);
    // The name carries only the movement count, so a later run with the same movements but another
    // card count reuses the earlier file unchanged.
    const QString path =
        QDir(folder).absoluteFilePath(QStringLiteral("bench-%1.fdb").arg(movements));
    if (QFileInfo::exists(path))
        return path;
    QTextStream out(stdout);
    out << QStringLiteral("%1 hareketli firma hazırlanıyor: %2\n").arg(movements).arg(path)
        << Qt::flush;
    QElapsedTimer timer;
    timer.start();
    fb::Connection db;
    Schema::createDatabase(db, ConnectionSettings::defaults().parametersFor(path),
                           Schema::Kind::Company);
    DemoData::Options options;
    options.movements = movements;
    options.cards = cards;
    DemoData::fill(db, options);
    db.close();
    // qMax keeps the divisor at least 1 ms; a million movements made in 250,000 ms print 250.0 s
    // and 4000 per second.
    out << QStringLiteral("Üretim süresi: %1 sn (%2 hareket/sn)\n")
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
               .arg(qint64(movements * 1000.0 / qMax<qint64>(1, timer.elapsed())));
    return path;
}

BenchOptions::BenchOptions(int defaultRepeats)
    : movements(QStringLiteral("hareket"), QStringLiteral("Hareket sayısı."), QStringLiteral("N"),
                QStringLiteral("1000000"))
    , cards(QStringLiteral("kart"), QStringLiteral("Kart sayısı."), QStringLiteral("N"),
            QStringLiteral("200"))
    , folder(QStringLiteral("klasor"), QStringLiteral("Veri klasörü."), QStringLiteral("DIR"),
             QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data"))
    , repeats(QStringLiteral("tekrar"), QStringLiteral("Tekrar sayısı."), QStringLiteral("N"),
              QString::number(defaultRepeats))
{}

void BenchOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({movements, cards, folder, repeats});
}

QString BenchOptions::company(const QCommandLineParser &parser) const
{
    return benchCompany(parser.value(folder), parser.value(movements).toLongLong(),
                        parser.value(cards).toInt());
}

int BenchOptions::repeatCount(const QCommandLineParser &parser) const
{
    // A zero, negative or non-numeric value (toInt gives 0) still means one run.
    return qMax(1, parser.value(repeats).toInt());
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Sorting a copy leaves the caller's vector alone; for {4, 1, 3, 2} middle is 2 and the result
    // is (2 + 3) / 2 = 2.5, while an empty vector gives 0.
    return values.empty()      ? 0
           : values.size() % 2 ? values[middle]
                               : (values[middle - 1] + values[middle]) / 2;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:  123456 kB"; the first word after the label, in kilobytes,
    // divided by 1024 gives about 120.6 MB. Without the file or the line the result is -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
