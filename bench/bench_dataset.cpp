// Opens the all-cards movement list (Tbl_Kart_Hareketleri) on the benchmark company and
// compares its time with isql-fb fetching the same statement to /dev/null; prints the peak
// memory of this process. Asserts nothing.
//
//   pelvora-bench-dataset [--hareket N] [--kart N] [--klasor DIR]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    const BenchOptions common(1);
    common.addTo(parser);
    const QCommandLineOption withoutIsql(QStringLiteral("isql-yok"),
                                         QStringLiteral("isql-fb ile karşılaştırmayı atla."));
    parser.addOption(withoutIsql);
    parser.process(application);
    fb::Runtime::configure();
    try {
        const QString path = common.company(parser);
        TFrm_DataModule module;
        module.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        module.Database.open();
        Dataset &list = module.Tbl_Kart_Hareketleri;
        const QString sql = list.selectSql().join(QLatin1Char('\n'));

        // isql-fb on the same engine settings, its rows thrown away.
        QProcess isql;
        isql.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        isql.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        if (!parser.isSet(withoutIsql)) {
            isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"),
                                                   QStringLiteral("SYSDBA"), path});
            isql.write(QStringLiteral("set heading off;\n%1;\nexit;\n").arg(sql).toUtf8());
            isql.closeWriteChannel();
            isql.waitForFinished(-1);
        }
        const double raw = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        list.open();
        const double opened = double(timer.nsecsElapsed()) / 1e6;

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out << QStringLiteral("Satır: %1\n").arg(list.recordCount());
        out << QStringLiteral("isql-fb ile okuma      : %1 ms\n").arg(raw, 0, 'f', 0);
        out << QStringLiteral("Tbl_Kart_Hareketleri   : %1 ms\n").arg(opened, 0, 'f', 0);
        out << QStringLiteral("Oran (veri kümesi/isql): %1\n").arg(opened / raw, 0, 'f', 2);
        out << QStringLiteral("Satırların belleği     : %1 MB\n")
                   .arg(list.memoryUsage() / 1048576.0, 0, 'f', 1);
        out << QStringLiteral("En yüksek bellek (RSS) : %1 MB\n")
                   .arg(usage.ru_maxrss / 1024.0, 0, 'f', 1);
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
