#include "BenchCompany.h"

#include "DemoData.h"
#include "data/ConnectionSettings.h"
#include "data/Schema.h"
#include "data/fb/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

QString benchCompany(const QString &folder, qint64 movements, int cards)
{
    QDir().mkpath(folder);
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
    out << QStringLiteral("Üretim süresi: %1 sn (%2 hareket/sn)\n")
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
               .arg(qint64(movements * 1000.0 / qMax<qint64>(1, timer.elapsed())));
    return path;
}
