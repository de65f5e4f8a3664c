/*
 * Starts pelvora-cli from the test program's folder with its input at end of file, waits up to
 * 300000 ms, and returns its exit code and both output streams read as UTF-8.
 */
#include "CliRun.h"

#include <QCoreApplication>
#include <QProcess>

CliRun CliRun::run(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + "/pelvora-cli", arguments);
    if (!process.waitForFinished(300000))
        return {-1, {}, "timed out"};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
