#pragma once

#include <QStringList>

class QTextStream;

// The command-line companion: creates a data folder, fills a company with demonstration or
// benchmark data, and lists card totals. Every text it prints is Turkish.
class Cli
{
public:
    // Runs the command in `arguments` (the program name first); returns the exit code.
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
