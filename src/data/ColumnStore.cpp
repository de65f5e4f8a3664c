#include "ColumnStore.h"

#include "fb/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <firebird/Interface.h>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace {

// Values kept in fixed-size chunks. Appending never moves what is stored, so a column read row
// by row never holds itself twice while it grows, and the spare room is at most one chunk. The
// first chunk grows gradually, so a list of a few rows stays small. Every chunk but the last is
// full, which keeps a value's place a shift and a mask away.
template<typename T> class ChunkedArray
{
public:
    using Value = T;
    static constexpr int Shift = 16;
    static constexpr size_t ChunkSize = size_t(1) << Shift;
    static constexpr size_t Mask = ChunkSize - 1;

    size_t size() const { return m_size; }
    T &operator[](size_t index) { return m_chunks[index >> Shift][index & Mask]; }
    const T &operator[](size_t index) const { return m_chunks[index >> Shift][index & Mask]; }

    void set(size_t index, T value) { (*this)[index] = std::move(value); }
    void push_back(T value)
    {
        if ((m_size & Mask) == 0) {
            m_chunks.emplace_back();
            if (m_chunks.size() > 1)
                m_chunks.back().reserve(ChunkSize);
        }
        std::vector<T> &chunk = m_chunks.back();
        if (chunk.size() == chunk.capacity())
            chunk.reserve(std::min(ChunkSize, std::max<size_t>(16, chunk.capacity() * 2)));
        chunk.push_back(std::move(value));
        ++m_size;
    }
    void pop_back()
    {
        m_chunks.back().pop_back();
        --m_size;
        if (m_chunks.back().empty())
            m_chunks.pop_back();
    }
    // Moves the values from `index` on one place up, carrying each chunk's last value into the
    // next chunk.
    void insert(size_t index, T value)
    {
        push_back(T());
        for (size_t c = m_chunks.size() - 1;; --c) {
            std::vector<T> &chunk = m_chunks[c];
            const bool first = c == (index >> Shift);
            const size_t start = first ? (index & Mask) : 0;
            std::move_backward(chunk.begin() + ptrdiff_t(start), chunk.end() - 1, chunk.end());
            if (first) {
                chunk[start] = std::move(value);
                return;
            }
            chunk[0] = std::move(m_chunks[c - 1].back());
        }
    }
    void erase(size_t index)
    {
        size_t c = index >> Shift;
        std::vector<T> &chunk = m_chunks[c];
        std::move(chunk.begin() + ptrdiff_t((index & Mask) + 1), chunk.end(),
                  chunk.begin() + ptrdiff_t(index & Mask));
        for (++c; c < m_chunks.size(); ++c) {
            m_chunks[c - 1].back() = std::move(m_chunks[c].front());
            std::move(m_chunks[c].begin() + 1, m_chunks[c].end(), m_chunks[c].begin());
        }
        pop_back();
    }
    // Rearranges the values: new value i is old value order[i].
    void permute(const std::vector<int> &order)
    {
        ChunkedArray result;
        for (const int index : order)
            result.push_back(std::move((*this)[size_t(index)]));
        swap(result);
    }
    void swap(ChunkedArray &other)
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_size, other.m_size);
    }
    void clear()
    {
        m_chunks = {};
        m_size = 0;
    }
    // Gives back the spare room of the last chunk: copies at most one chunk.
    void squeeze()
    {
        if (!m_chunks.empty())
            m_chunks.back().shrink_to_fit();
        m_chunks.shrink_to_fit();
    }
    qint64 memoryUsage() const
    {
        qint64 bytes = qint64(m_chunks.capacity() * sizeof(std::vector<T>));
        for (const std::vector<T> &chunk : m_chunks)
            bytes += qint64(chunk.capacity() * sizeof(T));
        return bytes;
    }

private:
    std::vector<std::vector<T>> m_chunks;
    size_t m_size = 0;
};

// One bit per value, in chunked 64-bit words.
class ChunkedBits
{
public:
    size_t size() const { return m_size; }
    bool operator[](size_t index) const { return (m_words[index >> 6] >> (index & 63)) & 1U; }
    void set(size_t index, bool value)
    {
        quint64 &word = m_words[index >> 6];
        const quint64 bit = quint64(1) << (index & 63);
        word = value ? (word | bit) : (word & ~bit);
    }
    void push_back(bool value)
    {
        if ((m_size & 63) == 0)
            m_words.push_back(0);
        set(m_size++, value);
    }
    void insert(size_t index, bool value)
    {
        push_back(false);
        for (size_t i = m_size - 1; i > index; --i)
            set(i, (*this)[i - 1]);
        set(index, value);
    }
    void erase(size_t index)
    {
        for (size_t i = index; i + 1 < m_size; ++i)
            set(i, (*this)[i + 1]);
        --m_size;
        if ((m_size & 63) == 0)
            m_words.pop_back();
        else
            set(m_size, false);
    }
    void permute(const std::vector<int> &order)
    {
        ChunkedBits result;
        for (const int index : order)
            result.push_back((*this)[size_t(index)]);
        std::swap(m_words, result.m_words);
        std::swap(m_size, result.m_size);
    }
    void clear()
    {
        m_words.clear();
        m_size = 0;
    }
    void squeeze() { m_words.squeeze(); }
    qint64 memoryUsage() const { return m_words.memoryUsage(); }

private:
    ChunkedArray<quint64> m_words;
    size_t m_size = 0;
};

// UTF-8 texts one after another in chunks of a megabyte, each after its length (seven bits a
// byte, so a byte for a text shorter than 128); a text never straddles two chunks (one longer
// than a chunk gets a chunk of its own). A text's place is 32 bits: its chunk number above its
// offset within the chunk, which allows 4 GB of text in a column.
class TextBuffer
{
public:
    static constexpr int Shift = 20;
    static constexpr size_t ChunkSize = size_t(1) << Shift;
    static constexpr size_t MaxChunks = (size_t(1) << (32 - Shift)) - 1;
    // The place of an empty text, which takes no bytes.
    static constexpr quint32 Empty = 0xFFFFFFFFU;

    quint32 store(std::string_view text)
    {
        if (text.empty())
            return Empty;
        char prefix[5];
        size_t prefixSize = 0;
        for (size_t length = text.size();; length >>= 7) {
            prefix[prefixSize++] = char((length & 0x7F) | (length > 0x7F ? 0x80 : 0));
            if (length <= 0x7F)
                break;
        }
        const size_t needed = prefixSize + text.size();
        if (m_chunks.empty() || m_chunks.back().size() + needed > ChunkSize) {
            if (m_chunks.size() == MaxChunks)
                throw std::length_error("more than 4 GB of text in one column");
            m_chunks.emplace_back();
            if (m_chunks.size() > 1 || needed > ChunkSize)
                m_chunks.back().reserve(std::max(ChunkSize, needed));
        }
        std::vector<char> &chunk = m_chunks.back();
        if (chunk.size() + needed > chunk.capacity())
            chunk.reserve(std::min(
                ChunkSize, std::max({size_t(256), chunk.capacity() * 2, chunk.size() + needed})));
        const auto place = quint32((quint32(m_chunks.size() - 1) << Shift) | chunk.size());
        chunk.insert(chunk.end(), prefix, prefix + prefixSize);
        chunk.insert(chunk.end(), text.begin(), text.end());
        return place;
    }
    std::string_view text(quint32 place) const
    {
        if (place == Empty)
            return {};
        const char *data = m_chunks[place >> Shift].data() + (place & (ChunkSize - 1));
        size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = quint8(*data++);
            length |= size_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return {data, length};
    }
    void clear() { m_chunks = {}; }
    void squeeze()
    {
        if (!m_chunks.empty())
            m_chunks.back().shrink_to_fit();
        m_chunks.shrink_to_fit();
    }
    qint64 memoryUsage() const
    {
        qint64 bytes = qint64(m_chunks.capacity() * sizeof(std::vector<char>));
        for (const std::vector<char> &chunk : m_chunks)
            bytes += qint64(chunk.capacity());
        return bytes;
    }

private:
    std::vector<std::vector<char>> m_chunks;
};

// Values in one, two or four bytes each, as the largest value so far needs: dictionary ids of a
// column of a few bank names, or a card's number on every movement, cost a byte or two a row.
// Widening copies the values once, early in a read.
template<typename Narrow, typename Middle, typename Wide> class WideningArray
{
public:
    using Value = Wide;

    size_t size() const
    {
        return m_width == 1 ? m_narrow.size() : m_width == 2 ? m_middle.size() : m_wide.size();
    }
    Wide operator[](size_t index) const
    {
        return m_width == 1 ? m_narrow[index] : m_width == 2 ? m_middle[index] : m_wide[index];
    }
    void set(size_t index, Wide id)
    {
        fit(id);
        visit([&](auto &ids) { ids[index] = typename std::decay_t<decltype(ids)>::Value(id); });
    }
    void push_back(Wide id)
    {
        fit(id);
        visit([&](auto &ids) { ids.push_back(typename std::decay_t<decltype(ids)>::Value(id)); });
    }
    void insert(size_t index, Wide id)
    {
        fit(id);
        visit(
            [&](auto &ids) { ids.insert(index, typename std::decay_t<decltype(ids)>::Value(id)); });
    }
    void erase(size_t index)
    {
        visit([&](auto &ids) { ids.erase(index); });
    }
    void permute(const std::vector<int> &order)
    {
        visit([&](auto &ids) { ids.permute(order); });
    }
    void squeeze()
    {
        visit([](auto &ids) { ids.squeeze(); });
    }
    void clear()
    {
        m_narrow.clear();
        m_middle.clear();
        m_wide.clear();
        m_width = 1;
    }
    qint64 memoryUsage() const
    {
        return m_narrow.memoryUsage() + m_middle.memoryUsage() + m_wide.memoryUsage();
    }

private:
    template<typename F> void visit(F &&f)
    {
        if (m_width == 1)
            f(m_narrow);
        else if (m_width == 2)
            f(m_middle);
        else
            f(m_wide);
    }
    void fit(Wide id)
    {
        if (m_width == 1 && !fits<Narrow>(id)) {
            widen(m_narrow, m_middle);
            m_width = 2;
        }
        if (m_width == 2 && !fits<Middle>(id)) {
            widen(m_middle, m_wide);
            m_width = 4;
        }
    }
    template<typename T> static bool fits(Wide value)
    {
        return value >= Wide(std::numeric_limits<T>::min()) &&
               value <= Wide(std::numeric_limits<T>::max());
    }
    template<typename From, typename To> static void widen(From &from, To &to)
    {
        for (size_t index = 0; index < from.size(); ++index)
            to.push_back(typename To::Value(from[index]));
        from.clear();
    }

    int m_width = 1;
    ChunkedArray<Narrow> m_narrow;
    ChunkedArray<Middle> m_middle;
    ChunkedArray<Wide> m_wide;
};

using IdArray = WideningArray<quint8, quint16, quint32>;
using SmallIntegers = WideningArray<qint8, qint16, qint32>;

} // namespace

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
    Kind m_kind;
    ChunkedBits m_null;
};

// A column whose values live in one chunked array beside the null mask: the storage operations
// are the same whatever the value type.
template<typename T, typename Store> class ColumnStore::ValueColumn : public ColumnStore::Column
{
public:
    using Column::Column;

    void insertNull(int row) override
    {
        m_null.insert(size_t(row), true);
        m_values.insert(size_t(row), T());
    }
    void remove(int row) override
    {
        m_null.erase(size_t(row));
        m_values.erase(size_t(row));
    }
    qint64 memoryUsage() const override { return m_values.memoryUsage() + m_null.memoryUsage(); }
    void clear() override
    {
        m_values.clear();
        m_null.clear();
    }
    void permute(const std::vector<int> &order) override
    {
        m_values.permute(order);
        m_null.permute(order);
    }
    void squeeze() override
    {
        m_values.squeeze();
        m_null.squeeze();
    }

protected:
    Store m_values;
};

// Integers, dates (Julian days), times (ms), timestamps (ms since Julian day 0) and booleans,
// each in the narrowest type its values fit: 32 bits for dates, times and INTEGER/SMALLINT
// columns, 8 for booleans, 64 only for BIGINT and timestamps.
template<typename S, typename Store> class ColumnStore::IntegerColumn : public ValueColumn<S, Store>
{
    using Base = ValueColumn<S, Store>;
    using Base::m_kind;
    using Base::m_null;
    using Base::m_values;

public:
    IntegerColumn(Kind kind, bool wide)
        : Base(kind)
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
        m_values.push_back(stored(number));
    }
    QVariant value(int row) const override
    {
        if (m_null[size_t(row)])
            return {};
        const qint64 number = m_values[size_t(row)];
        switch (m_kind) {
        case Kind::Date:
            return number == InvalidDate ? QDate() : QDate::fromJulianDay(number);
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
        m_null.set(size_t(row), value.isNull());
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
        m_values.set(size_t(row), stored(number));
    }
    bool hasSortNumber() const override { return true; }
    double sortNumber(int row) const override { return double(m_values[size_t(row)]); }

private:
    // A date outside the range kept (an invalid QDate among them) reads back as an invalid date.
    static constexpr S InvalidDate = std::numeric_limits<S>::min();

    S stored(qint64 number) const
    {
        if (m_kind == Kind::Date &&
            (number <= qint64(InvalidDate) || number > qint64(std::numeric_limits<S>::max())))
            return InvalidDate;
        return S(number);
    }

    bool m_wide;
};

class ColumnStore::FloatColumn : public ValueColumn<double, ChunkedArray<double>>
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
        m_null.set(size_t(row), value.isNull());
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
        m_null.insert(size_t(row), true);
        if (m_dictionary)
            m_ids.insert(size_t(row), 0);
        else
            m_spans.insert(size_t(row), TextBuffer::Empty);
    }
    void remove(int row) override
    {
        m_null.erase(size_t(row));
        if (m_dictionary)
            m_ids.erase(size_t(row));
        else
            m_spans.erase(size_t(row));
    }
    QVariant value(int row) const override
    {
        if (m_null[size_t(row)])
            return {};
        if (m_dictionary)
            return m_pool[m_ids[size_t(row)]];
        const std::string_view text = m_buffer.text(m_spans[size_t(row)]);
        if (text.empty())
            return QString::fromUtf8("", 0);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    void set(int row, const QVariant &value) override
    {
        m_null.set(size_t(row), value.isNull());
        const QByteArray bytes = value.isNull() ? QByteArray() : value.toString().toUtf8();
        const std::string_view view(bytes.constData(), size_t(bytes.size()));
        if (m_dictionary)
            m_ids.set(size_t(row), intern(view));
        else
            m_spans[size_t(row)] = store(view);
    }
    qint64 memoryUsage() const override
    {
        qint64 bytes = m_ids.memoryUsage() + m_spans.memoryUsage() + m_buffer.memoryUsage() +
                       m_null.memoryUsage();
        for (const QString &text : m_pool)
            bytes += PoolEntryBytes + text.size() * 2;
        for (const auto &entry : m_index)
            bytes += 48 + qint64(entry.first.capacity());
        return bytes;
    }
    void clear() override
    {
        m_null.clear();
        m_ids.clear();
        m_pool = {};
        m_index = {};
        m_spans.clear();
        m_buffer.clear();
        m_textBytes = 0;
        m_poolBytes = 0;
        m_dictionary = true;
    }
    // Once the rows are read, a dictionary that costs more than one buffer of the texts would is
    // changed to the buffer, and the index of the distinct texts is let go: it is built again
    // should a value be added.
    void squeeze() override
    {
        if (m_dictionary && m_pool.size() > 256) {
            std::vector<qint64> lengths;
            lengths.reserve(m_pool.size());
            qint64 dictionary = m_ids.memoryUsage();
            for (const QString &text : m_pool) {
                lengths.push_back(text.toUtf8().size());
                dictionary += PoolEntryBytes + text.size() * 2;
            }
            qint64 buffer = qint64(m_ids.size() * sizeof(quint32));
            for (size_t row = 0; row < m_ids.size(); ++row)
                if (!m_null[row])
                    buffer += 1 + lengths[m_ids[row]];
            if (buffer < dictionary)
                toBuffer();
        }
        m_index = {};
        m_ids.squeeze();
        m_spans.squeeze();
        m_buffer.squeeze();
        m_null.squeeze();
    }
    void permute(const std::vector<int> &order) override
    {
        if (m_dictionary)
            m_ids.permute(order);
        else
            m_spans.permute(order);
        m_null.permute(order);
    }

private:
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
            m_textBytes += qint64(view.size());
            if (m_pool.size() > 4096 && m_pool.size() * 2 > m_ids.size())
                toBuffer();
            else if (m_pool.size() > 4096 && (m_ids.size() & 0xFFFF) == 0 && dictionaryIsDear())
                toBuffer();
        } else {
            m_spans.push_back(store(view));
        }
    }

    quint32 intern(std::string_view text)
    {
        if (m_index.empty())
            for (size_t id = 0; id < m_pool.size(); ++id)
                m_index.emplace(m_pool[id].toStdString(), quint32(id));
        const auto found = m_index.find(text);
        if (found != m_index.end())
            return found->second;
        const auto id = quint32(m_pool.size());
        m_pool.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
        m_poolBytes += qint64(text.size());
        m_index.emplace(std::string(text), id);
        return id;
    }

    // Checked while reading, every 65536 rows: the distinct texts with their index cost more
    // than twice what one buffer of every row's text would. The margin leaves a column whose
    // distinct values are still being met (shop names early in a read) in its dictionary; the
    // exact comparison is made once the rows are read.
    bool dictionaryIsDear() const
    {
        const qint64 dictionary = m_ids.memoryUsage() +
                                  qint64(m_pool.size()) * (PoolEntryBytes + IndexEntryBytes) +
                                  3 * m_poolBytes;
        const qint64 buffer = qint64(m_ids.size() * (sizeof(quint32) + 1)) + m_textBytes;
        return dictionary > 2 * buffer;
    }

    quint32 store(std::string_view text) { return m_buffer.store(text); }

    void toBuffer()
    {
        std::vector<QByteArray> encoded;
        encoded.reserve(m_pool.size());
        for (const QString &text : m_pool)
            encoded.push_back(text.toUtf8());
        for (size_t row = 0; row < m_ids.size(); ++row) {
            const QByteArray &bytes = encoded[m_ids[row]];
            m_spans.push_back(
                m_null[row] ? TextBuffer::Empty
                            : store(std::string_view(bytes.constData(), size_t(bytes.size()))));
        }
        m_ids.clear();
        m_pool = {};
        m_index = {};
        m_dictionary = false;
    }

    // A distinct text's own cost beside its characters: the QString and its heap block.
    static constexpr qint64 PoolEntryBytes = 56;
    // An index entry's own cost: its hash node, key string and bucket.
    static constexpr qint64 IndexEntryBytes = 100;

    bool m_dictionary = true;
    IdArray m_ids;
    qint64 m_textBytes = 0; // UTF-8 bytes of the texts appended in the dictionary
    qint64 m_poolBytes = 0; // UTF-8 bytes of the distinct texts
    std::vector<QString> m_pool;
    std::unordered_map<std::string, quint32, Hash, std::equal_to<>> m_index;
    ChunkedArray<quint32> m_spans; // the place of each row's text in m_buffer
    TextBuffer m_buffer;
};

// Anything else (binary blobs): kept as QVariant.
class ColumnStore::VariantColumn : public ValueColumn<QVariant, ChunkedArray<QVariant>>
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
        m_null.set(size_t(row), value.isNull());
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
            else if (column.type == SQL_INT64)
                store = std::make_unique<IntegerColumn<qint64, ChunkedArray<qint64>>>(Kind::Integer,
                                                                                      true);
            else
                store =
                    std::make_unique<IntegerColumn<qint32, SmallIntegers>>(Kind::Integer, false);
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
            store =
                std::make_unique<IntegerColumn<qint32, ChunkedArray<qint32>>>(Kind::Date, false);
            break;
        case SQL_TYPE_TIME:
            store =
                std::make_unique<IntegerColumn<qint32, ChunkedArray<qint32>>>(Kind::Time, false);
            break;
        case SQL_TIMESTAMP:
            store = std::make_unique<IntegerColumn<qint64, ChunkedArray<qint64>>>(Kind::Timestamp,
                                                                                  false);
            break;
        case SQL_BOOLEAN:
            store =
                std::make_unique<IntegerColumn<qint8, ChunkedArray<qint8>>>(Kind::Boolean, false);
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
        // stable sort, and nothing is looked up through the columns while sorting. An entry
        // holds as many keys as there are sort columns, no more.
        const auto orderBy = [&](auto keyCount) {
            constexpr size_t Keys = decltype(keyCount)::value;
            struct Entry
            {
                double keys[Keys];
                int row;
            };
            std::vector<Entry> entries(static_cast<size_t>(m_rows));
            for (int row = 0; row < m_rows; ++row) {
                Entry &entry = entries[size_t(row)];
                entry.row = row;
                for (size_t key = 0; key < Keys; ++key) {
                    if (key >= columns.size()) {
                        entry.keys[key] = 0;
                        continue;
                    }
                    const Column &c = *m_columns[size_t(columns[key])];
                    entry.keys[key] = c.isNull(row) ? -std::numeric_limits<double>::infinity()
                                                    : c.sortNumber(row);
                }
            }
            std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
                for (size_t key = 0; key < Keys; ++key)
                    if (a.keys[key] != b.keys[key])
                        return a.keys[key] < b.keys[key];
                return a.row < b.row;
            });
            for (size_t position = 0; position < entries.size(); ++position)
                order[position] = entries[position].row;
        };
        if (columns.size() <= 1)
            orderBy(std::integral_constant<size_t, 1>());
        else if (columns.size() == 2)
            orderBy(std::integral_constant<size_t, 2>());
        else
            orderBy(std::integral_constant<size_t, 3>());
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
