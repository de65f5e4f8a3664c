#include "Cli.h"

#include "data/fb/Runtime.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelvora-cli"));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!fb::Runtime::configure())
        err << QStringLiteral("Uyarı: programın Firebird klasörü bulunamadı (%1); sistemin "
                              "ayarları kullanılacak.\n")
                   .arg(fb::Runtime::defaultRootFolder());
    const int code = Cli::run(application.arguments(), out, err);
    out.flush();
    err.flush();
    fb::Runtime::shutdown();
    return code;
}
