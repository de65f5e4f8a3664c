#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace fb {
class Statement;
struct Column;
} // namespace fb

// The fetched rows of a dataset, stored column by column in compact typed arrays: integers,
// floating-point numbers, dates and times as plain numbers, texts dictionary-encoded (a
// repeated bank or card name is kept once) or, when most values differ, as one UTF-8 buffer
// with offsets. A million movement rows take tens of megabytes, not gigabytes.
class ColumnStore
{
public:
    enum class Kind
    {
        Integer,
        Float,
        Text,
        Date,
        Time,
        Timestamp,
        Boolean,
        Other
    };

    ColumnStore();
    ~ColumnStore();
    ColumnStore(const ColumnStore &) = delete;
    ColumnStore &operator=(const ColumnStore &) = delete;

    // Sets up one column per result column of the statement, with no rows.
    void describe(const fb::Statement &statement);
    // Sets up one column per described column, with no rows.
    void describe(const std::vector<fb::Column> &columns);
    void clear();

    int columnCount() const;
    int rowCount() const;
    Kind kind(int column) const;

    // Appends the statement's current row.
    void appendFrom(const fb::Statement &statement);
    // Inserts a row of NULLs at `row` (rowCount() appends).
    void insertRow(int row);
    void removeRow(int row);
    // Gives back the spare capacity left by reading.
    void squeeze();

    // Orders the rows by the given columns, ascending, NULLs first, keeping the order of equal
    // rows: the ORDER BY of a statement done in memory.
    void sortRows(const std::vector<int> &columns);

    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // The value of a number column as a double, 0 for NULL, without a QVariant (footer sums and
    // running balances over a million rows); other kinds are converted from their value.
    double number(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);

    // Bytes held by the rows, for measurements.
    qint64 memoryUsage() const;

private:
    class Column;
    template<typename T, typename Store> class ValueColumn;
    template<typename S, typename Store> class IntegerColumn;
    class FloatColumn;
    class TextColumn;
    class VariantColumn;
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_rows = 0;
};
