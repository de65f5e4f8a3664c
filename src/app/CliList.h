#pragma once

#include <QStringList>

class QTextStream;

// The CLI companion's "liste" command: one of the main window's lists, with the columns,
// captions, formats and footers of its grid (ListDefinitions), written to an .xls workbook or
// a .csv file by the grid export. Exit codes: 0 written, 1 database or file error (thrown as
// ProgramError to the caller), 2 bad arguments.
class CliList
{
public:
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
