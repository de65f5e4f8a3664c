#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace fb {

class Connection;

// A result column as the database describes it.
struct Column
{
    QString name;         // the alias, which names the column in the result
    QString field;        // the table column behind it, empty for expressions
    QString relation;     // the table, empty for expressions
    unsigned type = 0;    // SQL_* type without the nullable bit
    int subType = 0;      // blob sub-type: 1 for text
    unsigned length = 0;  // in bytes (a UTF8 character takes up to 4)
    int scale = 0;        // negative for NUMERIC and DECIMAL
    unsigned charSet = 0; // 4 for UTF8, 1 for OCTETS
    bool nullable = true;

    // The declared length in characters of a CHAR or VARCHAR column.
    int characterLength() const;

    // Columns of rows the program makes itself (Dataset::loadRows): a UTF8 VARCHAR of so many
    // characters, a DOUBLE PRECISION, a DATE and an INTEGER.
    static Column text(const QString &name, int characters);
    static Column floating(const QString &name);
    static Column date(const QString &name);
    static Column integer(const QString &name);
};

// A statement with :NAME parameters, prepared once on a connection and executed any number of
// times in the connection's transaction. Values travel as QVariant: integers (int, qint64),
// double (also for NUMERIC), QString (VARCHAR, CHAR, text blobs), QByteArray (binary blobs),
// QDate, QTime, QDateTime, bool, and a null QVariant for NULL.
class Statement
{
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const;
    // Distinct parameter names, upper-cased, in order of first use.
    QStringList parameterNames() const;
    bool hasParameter(const QString &name) const;
    // Sets every occurrence of the parameter, matched without regard to case. Unknown names
    // are an error: a misspelt parameter would otherwise silently stay NULL.
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    void clearParameters();

    // Runs the statement; a select opens its cursor (closing one still open), and a statement
    // that returns one row (EXECUTE PROCEDURE, INSERT ... RETURNING) makes that row current.
    void execute();
    // Moves to the next row; false at the end of the data.
    bool next();
    void close();
    bool hasOpenCursor() const;
    // Rows changed by the last execute of an insert, update or delete.
    qint64 affectedRows() const;

    int columnCount() const;
    const Column &column(int index) const;
    // Index of the result column with that name (alias), without regard to case; -1 if none.
    int columnIndex(const QString &name) const;
    bool isNull(int index) const;
    QVariant value(int index) const;

    // Typed reads of the current row without a QVariant, for bulk fetching; the column must
    // be of the matching kind and not NULL.
    qint64 integerValue(int index) const;      // SMALLINT, INTEGER, BIGINT of scale 0
    double floatValue(int index) const;        // FLOAT, DOUBLE, and NUMERIC of any scale
    QByteArrayView textBytes(int index) const; // VARCHAR as its UTF-8 bytes
    qint64 dateJulianDay(int index) const;     // DATE as a Julian day number
    int timeMilliseconds(int index) const;     // TIME since midnight
    QVariant value(const QString &name) const;

private:
    friend class Connection;
    struct Private;
    std::unique_ptr<Private> d;

    void releaseHandles();
    void forgetConnection();
};

} // namespace fb
