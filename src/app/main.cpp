#include "Program.h"
#include "TFrm_Giris.h"
#include "data/Formats.h"
#include "data/fb/Runtime.h"
#include "ui/AppContext.h"
#include "ui/Messages.h"
#include "ui/Product.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The main window of a run, or null before the login and after the window is closed.
QWidget *mainWindow(Program &program)
{
    return program.hasModules() ? program.context().mainWindow() : nullptr;
}

// Ctrl+C or a kill ends the program as closing its windows would: the login window is
// cancelled, the main window closes, every event loop ends, and the modules then commit pending
// work and detach before the engine shuts down.
class TerminationWatch
{
public:
    TerminationWatch(int descriptor, const QPointer<TFrm_Giris> &login, Program &program)
        : m_login(login)
        , m_program(program)
    {
        if (descriptor < 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this, descriptor] { stop(descriptor); });
    }

    bool stopped() const { return m_stopped; }

private:
    void stop(int descriptor)
    {
        signalfd_siginfo info{};
        [[maybe_unused]] const ssize_t got = ::read(descriptor, &info, sizeof info);
        m_stopped = true;
        if (m_login)
            m_login->reject();
        if (QWidget *window = mainWindow(m_program))
            window->close();
        // exit(), unlike quit(), also ends the modal loops that run before the main one.
        QCoreApplication::exit(0);
    }

    const QPointer<TFrm_Giris> &m_login;
    Program &m_program;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_stopped = false;
};

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread starts, so that the Firebird client never takes the signals over.
    const int terminationSignals = fb::Runtime::blockTerminationSignals();

    QApplication application(argc, argv);
    // The application's title is the main window's caption: a display name would be appended
    // to every window's caption on X11 and Wayland.
    QApplication::setApplicationName(QStringLiteral("pelvora"));
    QApplication::setApplicationVersion(Product::version());
    Messages::installTurkishTranslation(application);
    // The program's number and date formats from the first window on; the main window fixes
    // them again when it is made, as it always has.
    Formats::installProgramFormats();
    if (!fb::Runtime::configure())
        qWarning(
            "Uyarı: programın Firebird klasörü bulunamadı (%s); sistemin ayarları kullanılacak.",
            qUtf8Printable(fb::Runtime::defaultRootFolder()));

    int code = 0;
    {
        Program program;
        QPointer<TFrm_Giris> login;
        TerminationWatch watch(terminationSignals, login, program);

        login = new TFrm_Giris(program);
        login->exec();
        delete login;

        // A cancelled login leaves no main window, and the program ends here.
        if (mainWindow(program) && !watch.stopped())
            code = QApplication::exec();
    } // the main window, if still alive, then the modules
    fb::Runtime::shutdown();
    if (terminationSignals >= 0)
        ::close(terminationSignals);
    return code;
}
