#include "Cli.h"
#include "data/fb/Runtime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>
#include <cstring>
#include <memory>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace {

// Ctrl+C or a kill ends the command at once: what was committed stays (the generator commits
// in chunks); the open transaction dies with the process, and the engine treats it as rolled
// back, as after any abrupt end. Shutting the engine down first would only make the command's
// own thread report a "connection shutdown" error before the exit.
void stopOnTerminationSignal(int descriptor)
{
    if (descriptor < 0)
        return;
    std::thread([descriptor] {
        signalfd_siginfo info{};
        if (::read(descriptor, &info, sizeof info) != ssize_t(sizeof info))
            return;
        const char message[] = "\nİptal edildi.\n";
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(130);
    }).detach();
}

} // namespace

int main(int argc, char *argv[])
{
    stopOnTerminationSignal(fb::Runtime::blockTerminationSignals());
    // Report templates need fonts, so the template and report commands run on a GUI application
    // without a screen; the other commands need no more than the core.
    const bool templates =
        argc > 1 && (std::strcmp(argv[1], "sablon") == 0 || std::strcmp(argv[1], "rapor") == 0);
    if (templates && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        templates ? std::make_unique<QGuiApplication>(argc, argv)
                  : std::make_unique<QCoreApplication>(argc, argv);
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
    const int code = Cli::run(application->arguments(), out, err);
    out.flush();
    err.flush();
    fb::Runtime::shutdown();
    return code;
}
