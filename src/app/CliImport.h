#pragma once

#include <QStringList>

class QTextStream;

// The CLI companion's "aktar" command: the spending import of the window "Excel'den Veri Al"
// without a window, through the same rules (SpendingImport): the rows of the first worksheet
// of an .xls, .xlsx or .csv file become spendings of the card given by its ID, all in one
// commit. Exit codes: 0 imported, 1 refused or failed with nothing stored (thrown as
// ProgramError to the caller, or the import's own refusal), 2 bad arguments.
class CliImport
{
public:
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
