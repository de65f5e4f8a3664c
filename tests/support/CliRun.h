#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the pelvora-cli beside the test program, to its end: its exit code and what it
// wrote.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;

    // Runs the program with `arguments` and no input; exit code -1 and "timed out" after five
    // minutes.
    static CliRun
    run(const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};
