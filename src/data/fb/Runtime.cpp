#include "Runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdlib>
#include <ibase.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace fb {

QString Runtime::defaultRootFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/firebird");
}

bool Runtime::configure(const QString &rootFolder)
{
    const QString folder = rootFolder.isEmpty() ? defaultRootFolder() : rootFolder;
    if (!QFileInfo::exists(folder + QStringLiteral("/firebird.conf")))
        return false;
    ::setenv("FIREBIRD", QDir::toNativeSeparators(folder).toLocal8Bit().constData(), 1);

    // The engine shares its lock files in /tmp/firebird. A package install creates that folder
    // for the firebird group only; a user outside the group gets a folder of their own, which
    // still lets all of that user's processes share a database.
    if (!std::getenv("FIREBIRD_LOCK")) {
        const char *shared = "/tmp/firebird";
        if (::access(shared, F_OK) == 0 && ::access(shared, R_OK | W_OK | X_OK) != 0) {
            const QString own = QStringLiteral("/tmp/firebird-%1").arg(::getuid());
            QDir().mkpath(own);
            ::setenv("FIREBIRD_LOCK", own.toLocal8Bit().constData(), 1);
        }
    }
    return true;
}

int Runtime::blockTerminationSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &blocked, nullptr) != 0)
        return -1;
    return signalfd(-1, &blocked, SFD_CLOEXEC);
}

void Runtime::shutdown()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

} // namespace fb
