#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// Text-level handling of SQL: named parameters and DDL scripts. No database needed.
class SqlText
{
public:
    struct Translated
    {
        QString sql;       // with every :NAME replaced by ?
        QStringList names; // upper-cased, one per ?, in order; a name may repeat
    };

    // Replaces :NAME parameters by positional markers, outside strings, quoted identifiers and
    // comments. In an EXECUTE BLOCK only the header up to AS is translated: :NAME in the body
    // names the block's own variables.
    static Translated translateParameters(const QString &sql);

    // Splits a script into statements at the terminator, which SET TERM changes; drops
    // comments-only pieces and SET statements (SET TERM, SET SQL DIALECT, SET NAMES ...).
    static QStringList scriptStatements(const QString &script);
    static bool isCommit(const QString &statement);
};

} // namespace fb
