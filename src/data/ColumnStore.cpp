#include "ColumnStore.h"

#include "fb/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <firebird/Interface.h>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

// One column: typed values plus a null mask.
class ColumnStore::Column
{
public:
    explicit Column(Kind kind)
        : m_kind(kind)
    {}
    virtual ~Column() = default;

    Kind kind() const { return m_kind; }
    bool isNull(int row) const { return m_null[size_t(row)]; }

    virtual void appendFrom(const fb::Statement &statement, int column) = 0;
    virtual void insertNull(int row) = 0;
    virtual void remove(int row) = 0;
    virtual QVariant value(int row) const = 0;
    virtual void set(int row, const QVariant &value) = 0;
    virtual qint64 memoryUsage() const = 0;
    virtual void clear() = 0;
    virtual void squeeze() = 0;
    // Rearranges the rows: new row i is old row order[i].
    virtual void permute(const std::vector<int> &order) = 0;
    // A number that orders like the value, for sorting; texts have none.
    virtual bool hasSortNumber() const { return false; }
    virtual double sortNumber(int row) const
    {
        Q_UNUSED(row);
        return 0;
    }

protected:
    template<typename T>
    static void permuteVector(std::vector<T> &values, const std::vector<int> &order)
    {
        std::vector<T> result;
        result.reserve(values.size());
        for (const int row : order)
            result.push_back(values[size_t(row)]);
        values.swap(result);
    }
    void permuteNulls(const std::vector<int> &order)
    {
        std::vector<bool> result;
        result.reserve(m_null.size());
        for (const int row : order)
            result.push_back(m_null[size_t(row)]);
        m_null.swap(result);
    }

    Kind m_kind;
    std::vector<bool> m_null;
};

// A column whose values live in one vector beside the null mask: the storage operations
// are the same whatever the value type.
template<typename T> class ColumnStore::ValueColumn : public ColumnStore::Column
{
public:
    using Column::Column;

    void insertNull(int row) override
    {
        m_null.insert(m_null.begin() + row, true);
        m_values.insert(m_values.begin() + row, T());
    }
    void remove(int row) override
    {
        m_null.erase(m_null.begin() + row);
        m_values.erase(m_values.begin() + row);
    }
    qint64 memoryUsage() const override
    {
        return qint64(m_values.capacity() * sizeof(T) + m_null.capacity() / 8);
    }
    void clear() override
    {
        m_values = {};
        m_null = {};
    }
    void permute(const std::vector<int> &order) override
    {
        permuteVector(m_values, order);
        permuteNulls(order);
    }
    void squeeze() override
    {
        m_values.shrink_to_fit();
        m_null.shrink_to_fit();
    }

protected:
    std::vector<T> m_values;
};

// Integers, dates (Julian days), times (ms) and booleans.
class ColumnStore::IntegerColumn : public ValueColumn<qint64>
{
public:
    IntegerColumn(Kind kind, bool wide)
        : ValueColumn(kind)
        , m_wide(wide)
    {}

    void appendFrom(const fb::Statement &statement, int column) override
    {
        const bool null = statement.isNull(column);
        m_null.push_back(null);
        qint64 number = 0;
        if (!null) {
            switch (m_kind) {
            case Kind::Date:
                number = statement.dateJulianDay(column);
                break;
            case Kind::Time:
                number = statement.timeMilliseconds(column);
                break;
            case Kind::Timestamp: {
                const QDateTime stamp = statement.value(column).toDateTime();
                number =
                    stamp.date().toJulianDay() * 86400000LL + stamp.time().msecsSinceStartOfDay();
                break;
            }
            case Kind::Boolean:
                number = statement.value(column).toBool() ? 1 : 0;
                break;
            default:
                number = statement.integerValue(column);
            }
        }
        m_values.push_back(number);
    }
    QVariant value(int row) const override
    {
        if (m_null[size_t(row)])
            return {};
        const qint64 number = m_values[size_t(row)];
        switch (m_kind) {
        case Kind::Date:
            return QDate::fromJulianDay(number);
        case Kind::Time:
            return QTime::fromMSecsSinceStartOfDay(int(number));
        case Kind::Timestamp:
            return QDateTime(QDate::fromJulianDay(number / 86400000LL),
                             QTime::fromMSecsSinceStartOfDay(int(number % 86400000LL)));
        case Kind::Boolean:
            return number != 0;
        default:
            return m_wide ? QVariant(number) : QVariant(int(number));
        }
    }
    void set(int row, const QVariant &value) override
    {
        m_null[size_t(row)] = value.isNull();
        qint64 number = 0;
        if (!value.isNull()) {
            switch (m_kind) {
            case Kind::Date:
                number = value.toDate().toJulianDay();
                break;
            case Kind::Time:
                number = value.toTime().msecsSinceStartOfDay();
                break;
            case Kind::Timestamp: {
                const QDateTime stamp = value.toDateTime();
                number =
                    stamp.date().toJulianDay() * 86400000LL + stamp.time().msecsSinceStartOfDay();
                break;
            }
            case Kind::Boolean:
                number = value.toBool() ? 1 : 0;
                break;
            default:
                number = value.toLongLong();
            }
        }
        m_values[size_t(row)] = number;
    }
    bool hasSortNumber() const override { return true; }
    double sortNumber(int row) const override { return double(m_values[size_t(row)]); }

private:
    bool m_wide;
};

class ColumnStore::FloatColumn : public ValueColumn<double>
{
public:
    FloatColumn()
        : ValueColumn(Kind::Float)
    {}
    void appendFrom(const fb::Statement &statement, int column) override
    {
        const bool null = statement.isNull(column);
        m_null.push_back(null);
        m_values.push_back(null ? 0.0 : statement.floatValue(column));
    }
    QVariant value(int row) const override
    {
        return m_null[size_t(row)] ? QVariant() : QVariant(m_values[size_t(row)]);
    }
    void set(int row, const QVariant &value) override
    {
        m_null[size_t(row)] = value.isNull();
        m_values[size_t(row)] = value.isNull() ? 0.0 : value.toDouble();
    }
    bool hasSortNumber() const override { return true; }
    double sortNumber(int row) const override { return m_values[size_t(row)]; }
};

// Texts. Starts dictionary-encoded (an index per row into the distinct values); when the
// distinct values grow past half the rows it changes to one UTF-8 buffer with an offset and a
// length per row, so unique descriptions cost their bytes and nothing more.
class ColumnStore::TextColumn : public ColumnStore::Column
{
public:
    TextColumn()
        : Column(Kind::Text)
    {}

    void appendFrom(const fb::Statement &statement, int column) override
    {
        const bool null = statement.isNull(column);
        m_null.push_back(null);
        if (null) {
            appendBytes({});
            return;
        }
        if (statement.column(column).type == SQL_VARYING)
            appendBytes(statement.textBytes(column));
        else
            appendBytes(statement.value(column).toString().toUtf8());
    }
    void insertNull(int row) override
    {
        m_null.insert(m_null.begin() + row, true);
        if (m_dictionary)
            m_ids.insert(m_ids.begin() + row, 0);
        else
            m_spans.insert(m_spans.begin() + row, Span{0, 0});
    }
    void remove(int row) override
    {
        m_null.erase(m_null.begin() + row);
        if (m_dictionary)
            m_ids.erase(m_ids.begin() + row);
        else
            m_spans.erase(m_spans.begin() + row);
    }
    QVariant value(int row) const override
    {
        if (m_null[size_t(row)])
            return {};
        if (m_dictionary)
            return m_pool[m_ids[size_t(row)]];
        const Span span = m_spans[size_t(row)];
        return QString::fromUtf8(m_buffer.data() + span.offset, qsizetype(span.length));
    }
    void set(int row, const QVariant &value) override
    {
        m_null[size_t(row)] = value.isNull();
        const QByteArray bytes = value.isNull() ? QByteArray() : value.toString().toUtf8();
        const std::string_view view(bytes.constData(), size_t(bytes.size()));
        if (m_dictionary)
            m_ids[size_t(row)] = intern(view);
        else
            m_spans[size_t(row)] = store(view);
    }
    qint64 memoryUsage() const override
    {
        qint64 bytes = qint64(m_ids.capacity() * 4 + m_spans.capacity() * sizeof(Span) +
                              m_buffer.capacity() + m_null.capacity() / 8);
        for (const QString &text : m_pool)
            bytes += 24 + text.size() * 2;
        for (const auto &entry : m_index)
            bytes += 48 + qint64(entry.first.capacity());
        return bytes;
    }
    void clear() override
    {
        m_null = {};
        m_ids = {};
        m_pool = {};
        m_index = {};
        m_spans = {};
        m_buffer = {};
        m_dictionary = true;
    }
    void squeeze() override
    {
        m_ids.shrink_to_fit();
        m_spans.shrink_to_fit();
        m_buffer.shrink_to_fit();
        m_null.shrink_to_fit();
    }
    void permute(const std::vector<int> &order) override
    {
        if (m_dictionary)
            permuteVector(m_ids, order);
        else
            permuteVector(m_spans, order);
        permuteNulls(order);
    }

private:
    struct Span
    {
        quint64 offset : 40;
        quint64 length : 24;
    };
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>()(text);
        }
    };

    void appendBytes(QByteArrayView bytes)
    {
        const std::string_view view(bytes.data(), size_t(bytes.size()));
        if (m_dictionary) {
            m_ids.push_back(intern(view));
            if (m_pool.size() > 4096 && m_pool.size() * 2 > m_ids.size())
                toBuffer();
        } else {
            m_spans.push_back(store(view));
        }
    }

    quint32 intern(std::string_view text)
    {
        const auto found = m_index.find(text);
        if (found != m_index.end())
            return found->second;
        const auto id = quint32(m_pool.size());
        m_pool.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
        m_index.emplace(std::string(text), id);
        return id;
    }

    Span store(std::string_view text)
    {
        const Span span{quint64(m_buffer.size()), quint64(text.size())};
        m_buffer.insert(m_buffer.end(), text.begin(), text.end());
        return span;
    }

    void toBuffer()
    {
        std::vector<QByteArray> encoded;
        encoded.reserve(m_pool.size());
        for (const QString &text : m_pool)
            encoded.push_back(text.toUtf8());
        m_spans.reserve(m_ids.capacity());
        for (const quint32 id : m_ids) {
            const QByteArray &bytes = encoded[id];
            m_spans.push_back(store(std::string_view(bytes.constData(), size_t(bytes.size()))));
        }
        m_ids = {};
        m_pool = {};
        m_index = {};
        m_dictionary = false;
    }

    bool m_dictionary = true;
    std::vector<quint32> m_ids;
    std::vector<QString> m_pool;
    std::unordered_map<std::string, quint32, Hash, std::equal_to<>> m_index;
    std::vector<Span> m_spans;
    std::vector<char> m_buffer;
};

// Anything else (binary blobs): kept as QVariant.
class ColumnStore::VariantColumn : public ValueColumn<QVariant>
{
public:
    VariantColumn()
        : ValueColumn(Kind::Other)
    {}
    void appendFrom(const fb::Statement &statement, int column) override
    {
        const bool null = statement.isNull(column);
        m_null.push_back(null);
        m_values.push_back(null ? QVariant() : statement.value(column));
    }
    QVariant value(int row) const override { return m_values[size_t(row)]; }
    void set(int row, const QVariant &value) override
    {
        m_null[size_t(row)] = value.isNull();
        m_values[size_t(row)] = value;
    }
};

ColumnStore::ColumnStore() = default;
ColumnStore::~ColumnStore() = default;

void ColumnStore::describe(const fb::Statement &statement)
{
    std::vector<fb::Column> columns;
    for (int i = 0; i < statement.columnCount(); ++i)
        columns.push_back(statement.column(i));
    describe(columns);
}

void ColumnStore::describe(const std::vector<fb::Column> &columns)
{
    m_columns.clear();
    m_rows = 0;
    for (const fb::Column &column : columns) {
        std::unique_ptr<Column> store;
        switch (column.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (column.scale < 0)
                store = std::make_unique<FloatColumn>();
            else
                store = std::make_unique<IntegerColumn>(Kind::Integer, column.type == SQL_INT64);
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store = std::make_unique<FloatColumn>();
            break;
        case SQL_VARYING:
        case SQL_TEXT:
            store = column.charSet == 1 ? std::unique_ptr<Column>(std::make_unique<VariantColumn>())
                                        : std::make_unique<TextColumn>();
            break;
        case SQL_BLOB:
            store = column.subType == 1 ? std::unique_ptr<Column>(std::make_unique<TextColumn>())
                                        : std::make_unique<VariantColumn>();
            break;
        case SQL_TYPE_DATE:
            store = std::make_unique<IntegerColumn>(Kind::Date, false);
            break;
        case SQL_TYPE_TIME:
            store = std::make_unique<IntegerColumn>(Kind::Time, false);
            break;
        case SQL_TIMESTAMP:
            store = std::make_unique<IntegerColumn>(Kind::Timestamp, false);
            break;
        case SQL_BOOLEAN:
            store = std::make_unique<IntegerColumn>(Kind::Boolean, false);
            break;
        default:
            store = std::make_unique<VariantColumn>();
        }
        m_columns.push_back(std::move(store));
    }
}

void ColumnStore::clear()
{
    for (auto &column : m_columns)
        column->clear();
    m_rows = 0;
}

int ColumnStore::columnCount() const
{
    return int(m_columns.size());
}

int ColumnStore::rowCount() const
{
    return m_rows;
}

ColumnStore::Kind ColumnStore::kind(int column) const
{
    return m_columns[size_t(column)]->kind();
}

void ColumnStore::appendFrom(const fb::Statement &statement)
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->appendFrom(statement, int(i));
    ++m_rows;
}

void ColumnStore::insertRow(int row)
{
    for (auto &column : m_columns)
        column->insertNull(row);
    ++m_rows;
}

void ColumnStore::squeeze()
{
    for (auto &column : m_columns)
        column->squeeze();
}

void ColumnStore::removeRow(int row)
{
    for (auto &column : m_columns)
        column->remove(row);
    --m_rows;
}

void ColumnStore::sortRows(const std::vector<int> &columns)
{
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    const bool numeric = std::all_of(columns.begin(), columns.end(), [this](int column) {
        return m_columns[size_t(column)]->hasSortNumber();
    });
    if (numeric && columns.size() <= 3) {
        // The keys and the row side by side, NULL as minus infinity (first), sorted as one
        // array: the row number breaks ties, so the order of equal rows is kept without a
        // stable sort, and nothing is looked up through the columns while sorting.
        struct Entry
        {
            double keys[3];
            int row;
        };
        std::vector<Entry> entries(static_cast<size_t>(m_rows));
        for (int row = 0; row < m_rows; ++row) {
            Entry &entry = entries[size_t(row)];
            entry.row = row;
            for (size_t key = 0; key < 3; ++key) {
                if (key >= columns.size()) {
                    entry.keys[key] = 0;
                    continue;
                }
                const Column &c = *m_columns[size_t(columns[key])];
                entry.keys[key] =
                    c.isNull(row) ? -std::numeric_limits<double>::infinity() : c.sortNumber(row);
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            for (size_t key = 0; key < 3; ++key)
                if (a.keys[key] != b.keys[key])
                    return a.keys[key] < b.keys[key];
            return a.row < b.row;
        });
        for (size_t position = 0; position < entries.size(); ++position)
            order[position] = entries[position].row;
        entries = {};
        for (auto &column : m_columns)
            column->permute(order);
        return;
    }
    const auto less = [this, &columns](int a, int b) {
        for (const int column : columns) {
            const Column &c = *m_columns[size_t(column)];
            const bool nullA = c.isNull(a), nullB = c.isNull(b);
            if (nullA != nullB)
                return nullA; // NULLs first, as an ascending ORDER BY gives them
            if (nullA)
                continue;
            if (c.hasSortNumber()) {
                const double x = c.sortNumber(a), y = c.sortNumber(b);
                if (x != y)
                    return x < y;
            } else {
                const int compared = c.value(a).toString().compare(c.value(b).toString());
                if (compared != 0)
                    return compared < 0;
            }
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), less);
    for (auto &column : m_columns)
        column->permute(order);
}

QVariant ColumnStore::value(int row, int column) const
{
    return m_columns[size_t(column)]->value(row);
}

bool ColumnStore::isNull(int row, int column) const
{
    return m_columns[size_t(column)]->isNull(row);
}

void ColumnStore::setValue(int row, int column, const QVariant &value)
{
    m_columns[size_t(column)]->set(row, value);
}

double ColumnStore::number(int row, int column) const
{
    const Column &stored = *m_columns[size_t(column)];
    if (stored.isNull(row))
        return 0.0;
    if (stored.kind() == Kind::Integer || stored.kind() == Kind::Float)
        return stored.sortNumber(row);
    return stored.value(row).toDouble();
}

qint64 ColumnStore::memoryUsage() const
{
    qint64 bytes = 0;
    for (const auto &column : m_columns)
        bytes += column->memoryUsage();
    return bytes;
}
