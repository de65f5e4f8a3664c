#pragma once

#include <QStringList>

class QTextStream;

// The CLI companion's "rapor" command: one of the seven reports of the report menu written to
// a file, through the same statements, data set links, variables and templates as the menu.
// Exit codes: 0 written, 1 failed with the reason (a database error as ProgramError to the
// caller), 2 bad arguments.
class CliReport
{
public:
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
