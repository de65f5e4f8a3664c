/*
 * Splits SQL text into pieces so that strings, quoted identifiers and comments pass through
 * untouched while plain characters are examined one at a time. nextPiece() is the shared scanner.
 * translateParameters() uses it to rewrite :NAME markers as ? and collect their names.
 * scriptStatements() uses it to find the terminator only in plain SQL. The regular expressions are
 * function-local statics, compiled once on first use, and no other state outlives a call.
 */
#include "SqlText.h"

#include <QRegularExpression>

namespace fb {

namespace {

// A name must start with a letter or underscore, so text such as ':1' or ':=' is never taken as a
// parameter.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Walks SQL text and tells, for every position, whether it is plain SQL or inside a string,
// a quoted identifier or a comment. `step` returns how many characters belong to the piece
// that starts at the position and whether that piece is plain SQL.
struct Piece
{
    int length;
    bool plain;
};

Piece nextPiece(const QString &text, int at)
{
    const QChar c = text.at(at);
    const auto startsWith = [&](const char *token) {
        return QStringView(text).mid(at).startsWith(QLatin1String(token));
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int end = at + 1;
        while (end < text.size()) {
            if (text.at(end) == c) {
                // A doubled quote is an escaped quote inside the literal.
                if (end + 1 < text.size() && text.at(end + 1) == c) {
                    end += 2;
                    continue;
                }
                ++end;
                break;
            }
            ++end;
        }
        return {end - at, false};
    }
    if (startsWith("--")) {
        const int end = text.indexOf(QLatin1Char('\n'), at);
        return {(end < 0 ? int(text.size()) : end) - at, false};
    }
    if (startsWith("/*")) {
        const int end = text.indexOf(QLatin1String("*/"), at + 2);
        return {(end < 0 ? int(text.size()) : end + 2) - at, false};
    }
    return {1, true};
}

bool startsWithExecuteBlock(const QString &sql)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(?:--[^\\n]*\\n|/\\*.*?\\*/)\\s*)*EXECUTE\\s+BLOCK\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(sql).hasMatch();
}

} // namespace

SqlText::Translated SqlText::translateParameters(const QString &sql)
{
    Translated result;
    result.sql.reserve(sql.size());
    const bool executeBlock = startsWithExecuteBlock(sql);
    // Counts parentheses so that an AS inside the header, as in CAST(:X AS INTEGER), does not end
    // translation; only an AS at depth zero does.
    int depth = 0;
    int at = 0;
    while (at < sql.size()) {
        const Piece piece = nextPiece(sql, at);
        if (!piece.plain) {
            result.sql += QStringView(sql).mid(at, piece.length);
            at += piece.length;
            continue;
        }
        const QChar c = sql.at(at);
        // Example: ':id' and ':Id' both add ID to the names and each becomes one ?, so a repeated
        // name yields one name per marker.
        if (c == QLatin1Char(':') && at + 1 < sql.size() && isNameStart(sql.at(at + 1))) {
            int end = at + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            result.names.append(sql.mid(at + 1, end - at - 1).toUpper());
            result.sql += QLatin1Char('?');
            at = end;
            continue;
        }
        // Whole words are copied as units, so AS is recognised only as a separate word and never
        // inside a name such as ALIAS.
        if (isNameStart(c)) {
            int end = at;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            const QStringView word = QStringView(sql).mid(at, end - at);
            if (executeBlock && depth == 0 &&
                word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                // Everything from AS on is copied verbatim. So EXECUTE BLOCK (A INT = :A) AS ...
                // :A becomes EXECUTE BLOCK (A INT = ?) AS ... :A, and names holds only A.
                result.sql += QStringView(sql).mid(at);
                break;
            }
            result.sql += word;
            at = end;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        result.sql += c;
        ++at;
    }
    return result;
}

QStringList SqlText::scriptStatements(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setOther(
        QStringLiteral("^SET\\s+(?!GENERATOR\\b|STATISTICS\\b)"),
        QRegularExpression::CaseInsensitiveOption);

    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    QString plainText; // the statement without comments, to recognise SET and empty pieces

    // Every terminator calls this with the collected text. A SET TERM changes the terminator, for
    // example SET TERM ^ ; makes ^ the terminator from then on. Other SET statements are dropped,
    // except SET GENERATOR and SET STATISTICS, which are kept. Pieces that simplify to empty are
    // dropped too.
    const auto finish = [&] {
        const QString plain = plainText.simplified();
        const QRegularExpressionMatch term = setTerm.match(plain);
        if (term.hasMatch())
            terminator = term.captured(1);
        else if (!plain.isEmpty() && !setOther.match(plain).hasMatch())
            statements.append(current.trimmed());
        current.clear();
        plainText.clear();
    };

    int at = 0;
    while (at < script.size()) {
        const Piece piece = nextPiece(script, at);
        const QStringView text = QStringView(script).mid(at, piece.length);
        // The terminator is matched case-insensitively and only at plain positions, so a ; inside
        // a string or comment never splits a statement.
        if (piece.plain &&
            QStringView(script).mid(at).startsWith(terminator, Qt::CaseInsensitive)) {
            finish();
            at += int(terminator.size());
            continue;
        }
        current += text;
        const bool comment = !piece.plain && (text.startsWith(QLatin1String("--")) ||
                                              text.startsWith(QLatin1String("/*")));
        // Comments become a single space in plainText, so a statement made only of comments
        // simplifies to empty, while `current` keeps the comments in the returned text.
        plainText += comment ? QStringView(u" ") : text;
        at += piece.length;
    }
    // Handles any text after the last terminator, so a script without a final terminator still
    // yields its last statement.
    finish();
    return statements;
}

bool SqlText::isCommit(const QString &statement)
{
    static const QRegularExpression pattern(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // simplified() collapses inner whitespace and trims the ends, so 'commit   work' and ' COMMIT
    // ' both match.
    return pattern.match(statement.simplified()).hasMatch();
}

} // namespace fb
