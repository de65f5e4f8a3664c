#pragma once

#include <QStringList>

class QTextStream;

// The CLI companion's statement commands: "ekstre" prints a company's statement table,
// "uyari" the cards whose due date or cut-off date is a given day. Both print as an aligned
// table, CSV or JSON. Exit codes: 0 done, 1 database error (thrown as fb::Error to the
// caller), 2 bad arguments.
class CliStatements
{
public:
    static int statementTable(const QStringList &arguments, QTextStream &out, QTextStream &err);
    static int warnings(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
