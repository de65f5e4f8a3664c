/*
 * Wraps one prepared statement of the engine's object API. The constructor translates :NAME
 * parameters, prepares the text in the connection's attachment and transaction, reads the input
 * and output metadata, and registers with the connection. Values are stored per distinct name. On
 * each execute() they are packed into an input message whose metadata is rebuilt only when the
 * value shapes change. Rows land in a single output buffer that next() refills, and value() and
 * the raw accessors decode fields from it through offsets read at prepare time.
 */
#include "Statement.h"

#include "Connection.h"
#include "FbApi.h"
#include "SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fb {

using detail::Status;

namespace {

constexpr unsigned charSetOctets = 1;
constexpr unsigned charSetUtf8 = 4;
constexpr unsigned blobSubTypeText = 1;

// A message buffer aligned for every SQL type (8 bytes covers double and int64).
class MessageBuffer
{
public:
    // Rounds up to whole 8-byte words, so 13 bytes gives 2 words (16 bytes); every resize also
    // zero-fills the buffer.
    void resize(unsigned length) { m_words.assign((length + 7) / 8, 0); }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(m_words.data()); }
    const unsigned char *data() const
    {
        return reinterpret_cast<const unsigned char *>(m_words.data());
    }

private:
    std::vector<std::uint64_t> m_words;
};

// memcpy reads or writes a value at any byte offset without assuming alignment.
template<typename T> T readAt(const unsigned char *buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template<typename T> void writeAt(unsigned char *buffer, unsigned offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

ISC_DATE encodeDate(const QDate &date)
{
    return detail::util()->encodeDate(unsigned(date.year()), unsigned(date.month()),
                                      unsigned(date.day()));
}

// Milliseconds are scaled to ten-thousandths of a second, so 250 ms is passed as 2500;
// decodeTime() divides by 10 and drops the finest digit.
ISC_TIME encodeTime(const QTime &time)
{
    return detail::util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()),
                                      unsigned(time.second()), unsigned(time.msec()) * 10);
}

QDate decodeDate(ISC_DATE value)
{
    unsigned year = 0, month = 0, day = 0;
    detail::util()->decodeDate(value, &year, &month, &day);
    return QDate(int(year), int(month), int(day));
}

QTime decodeTime(ISC_TIME value)
{
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    detail::util()->decodeTime(value, &hours, &minutes, &seconds, &fractions);
    return QTime(int(hours), int(minutes), int(seconds), int(fractions / 10));
}

// One division by an exact power of ten, so 7 at scale -2 reads as the double nearest 0.07.
double scaled(qint64 value, int scale)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // Non-negative scales return the value unchanged, and scales below -18 use 1e18. Example:
    // 12345 at scale -2 gives 123.45.
    return scale >= 0 ? double(value) : double(value) / powers[std::min(-scale, 18)];
}

// An invalid date or time is no value: it is sent and stored as NULL.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

// The first `count` code points of a text (CHAR values arrive padded to their byte length).
QString leftCodePoints(const QString &text, int count)
{
    int units = 0;
    // A high surrogate followed by its pair counts as one code point. A UTF8 CHAR(3) holding 'abc'
    // arrives as 12 bytes and decodes to 'abc' plus 9 spaces, which is cut to 'abc'.
    for (int points = 0; points < count && units < text.size(); ++points)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

bool isIntegerType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// What a parameter value is sent as; the engine converts it to the parameter's own type.
struct InputShape
{
    unsigned type;
    unsigned length;
    unsigned charSet;
    int subType;
    int scale;
    // Compared field by field, so that bindInput() reuses the input message when every marker
    // keeps its shape.
    bool operator==(const InputShape &) const = default;
};

} // namespace

int Column::characterLength() const
{
    // Divides the byte length by the bytes per character: 4 for UTF8, 3 for character set 3, 1
    // otherwise. Example: 40 bytes in UTF8 gives 10.
    const unsigned bytesPerCharacter = charSet == charSetUtf8 ? 4 : charSet == 3 ? 3 : 1;
    return int(length / bytesPerCharacter);
}

Column Column::text(const QString &name, int characters)
{
    Column column;
    column.name = name;
    column.type = SQL_VARYING;
    // Stores the length in bytes at 4 per UTF8 character, so characterLength() gives back
    // `characters`; 25 characters gives 100 bytes.
    column.length = unsigned(characters) * 4;
    column.charSet = charSetUtf8;
    return column;
}

Column Column::floating(const QString &name)
{
    Column column;
    column.name = name;
    column.type = SQL_DOUBLE;
    return column;
}

Column Column::date(const QString &name)
{
    Column column;
    column.name = name;
    column.type = SQL_TYPE_DATE;
    return column;
}

Column Column::integer(const QString &name)
{
    Column column;
    column.name = name;
    column.type = SQL_LONG;
    return column;
}

struct Statement::Private
{
    Connection *connection = nullptr;
    QString sql;
    SqlText::Translated translated;
    Firebird::IStatement *statement = nullptr;
    unsigned statementType = 0;
    bool hasCursor = false;

    // One status object for the calls of this statement; each call clears it first.
    mutable Status status;

    // declaredInput is the metadata from prepare. input is the message actually sent, built from
    // it with the shapes of the current values, and inputShapes, inputOffsets and inputNullOffsets
    // describe that message.
    Firebird::IMessageMetadata *declaredInput = nullptr;
    std::vector<InputShape> declaredShapes;
    Firebird::IMessageMetadata *input = nullptr;
    std::vector<InputShape> inputShapes;
    std::vector<unsigned> inputOffsets;
    std::vector<unsigned> inputNullOffsets;
    MessageBuffer inputBuffer;
    std::vector<QByteArray> encoded; // text and blob values of the current run, per marker

    QStringList names;             // distinct parameter names, upper-cased
    std::vector<int> nameOfMarker; // for each ?, its index in `names`
    std::vector<QVariant> values;  // per distinct name

    Firebird::IMessageMetadata *output = nullptr;
    std::vector<Column> columns;
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;
    MessageBuffer outputBuffer;

    Firebird::IResultSet *cursor = nullptr;
    // singletonPending means that execute() of a statement without a cursor already filled the
    // output buffer, and next() hands that row out once. rowReady means the buffer holds a row
    // that value() may read.
    bool singletonPending = false;
    bool rowReady = false;
    qint64 affected = 0;

    Firebird::IStatement *handle() const
    {
        // statement is null after releaseHandles(), so any later run throws Error here instead of
        // touching a released interface.
        if (!statement)
            throw Error(
                QStringLiteral("Veri tabanı bağlantısı kapandı; komut artık çalıştırılamaz."));
        return statement;
    }

    void describeOutput();
    int nameIndex(const QString &name) const;
    void describeInput();
    void bindInput();
    InputShape shapeFor(unsigned index, const QVariant &value);
    void writeInput(unsigned index, const QVariant &value);
    ISC_QUAD writeBlob(const QByteArray &bytes);
    QByteArray readBlob(ISC_QUAD id) const;
    void closeCursor();
};

Statement::Statement(Connection &connection, const QString &sql)
    : d(std::make_unique<Private>())
{
    d->connection = &connection;
    d->sql = sql;
    d->translated = SqlText::translateParameters(sql);
    const QByteArray text = d->translated.sql.toUtf8();

    Status status;
    d->statement = connection.attachment()->prepare(
        &status, connection.transaction(), unsigned(text.size()), text.constData(), 3,
        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    // Failures after prepare release the statement and metadata before rethrowing. Registration
    // with the connection happens only once the statement is fully built.
    try {
        d->statementType = d->statement->getType(&status);
        d->hasCursor = d->statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR;
        d->declaredInput = d->statement->getInputMetadata(&status);
        d->output = d->statement->getOutputMetadata(&status);
        // Positional markers cannot be named: every parameter must be a :NAME.
        if (unsigned(d->translated.names.size()) != d->declaredInput->getCount(&status))
            throw Error(QStringLiteral("Komuttaki parametreler adlandırılmalı (:AD): %1").arg(sql));
        d->describeInput();
        d->describeOutput();
    } catch (...) {
        releaseHandles();
        throw;
    }
    connection.registerStatement(this);
}

Statement::~Statement()
{
    releaseHandles();
    if (d->connection)
        d->connection->unregisterStatement(this);
}

// Each pointer is nulled after release, so a later call, such as the one in the destructor,
// releases nothing twice.
void Statement::releaseHandles()
{
    d->closeCursor();
    for (Firebird::IReferenceCounted *object :
         {static_cast<Firebird::IReferenceCounted *>(d->input),
          static_cast<Firebird::IReferenceCounted *>(d->declaredInput),
          static_cast<Firebird::IReferenceCounted *>(d->output)})
        if (object)
            object->release();
    d->input = d->declaredInput = d->output = nullptr;
    d->inputShapes.clear();
    if (d->statement) {
        Status status;
        try {
            d->statement->free(&status);
        } catch (const Error &) {
            d->statement->release(); // the connection is gone; drop our reference only
        }
        d->statement = nullptr;
    }
}

void Statement::forgetConnection()
{
    // With no connection, the destructor skips unregisterStatement().
    d->connection = nullptr;
}

void Statement::Private::describeOutput()
{
    Status status;
    const unsigned count = output->getCount(&status);
    columns.resize(count);
    offsets.resize(count);
    nullOffsets.resize(count);
    // Reads each column's description together with its data offset and null-indicator offset in
    // the output message. Every fetched row is then decoded from the same bytes.
    for (unsigned i = 0; i < count; ++i) {
        Column &column = columns[i];
        column.name = QString::fromUtf8(output->getAlias(&status, i));
        column.field = QString::fromUtf8(output->getField(&status, i));
        column.relation = QString::fromUtf8(output->getRelation(&status, i));
        // The low bit of the type is the nullable flag, so it is cleared to compare against the
        // plain SQL_ constants; nullability comes from isNullable().
        column.type = output->getType(&status, i) & ~1u;
        column.subType = output->getSubType(&status, i);
        column.length = output->getLength(&status, i);
        column.scale = output->getScale(&status, i);
        column.charSet =
            output->getCharSet(&status, i) & 0xFFu; // the high byte names the collation
        column.nullable = output->isNullable(&status, i);
        offsets[i] = output->getOffset(&status, i);
        nullOffsets[i] = output->getNullOffset(&status, i);
    }
    outputBuffer.resize(output->getMessageLength(&status));
}

const QString &Statement::sql() const
{
    return d->sql;
}

QStringList Statement::parameterNames() const
{
    return d->names;
}

int Statement::Private::nameIndex(const QString &name) const
{
    // Linear search. Names are stored upper-cased, and the comparison ignores case, so 'id' finds
    // ID.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Statement::hasParameter(const QString &name) const
{
    return d->nameIndex(name) >= 0;
}

void Statement::setParameter(const QString &name, const QVariant &value)
{
    const int index = d->nameIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Komutta %1 adında bir parametre yok.").arg(name));
    // One value serves every marker of that name. It is converted only at the next execute().
    d->values[size_t(index)] = value;
}

QVariant Statement::parameter(const QString &name) const
{
    const int index = d->nameIndex(name);
    return index < 0 ? QVariant() : d->values[size_t(index)];
}

void Statement::clearParameters()
{
    // Every parameter becomes NULL at the next execute().
    std::fill(d->values.begin(), d->values.end(), QVariant());
}

void Statement::Private::describeInput()
{
    // Example: markers :A, :B, :A give names [A, B], nameOfMarker [0, 1, 0] and two values, while
    // declaredShapes and encoded hold three entries, one per marker.
    for (const QString &name : translated.names) {
        if (!names.contains(name))
            names.append(name);
        nameOfMarker.push_back(int(names.indexOf(name)));
    }
    values.assign(size_t(names.size()), QVariant());
    const unsigned count = declaredInput->getCount(&status);
    declaredShapes.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        declaredShapes.push_back(
            {declaredInput->getType(&status, i) & ~1u, declaredInput->getLength(&status, i),
             declaredInput->getCharSet(&status, i) & 0xFFu, declaredInput->getSubType(&status, i),
             declaredInput->getScale(&status, i)});
    encoded.resize(count);
}

// The shape a value is sent in; text is encoded once here and kept for writeInput().
InputShape Statement::Private::shapeFor(unsigned index, const QVariant &value)
{
    // A NULL keeps the declared shape, since writeInput() writes only its null flag. Text and
    // bytes go as VARYING of their exact byte length in UTF8 or octets, with a minimum of 1 for
    // empty values; for a BLOB parameter they are written as a blob instead. Example: 'çay' is 4
    // UTF-8 bytes, so it goes as VARYING of length 4. Booleans go as BOOLEAN only to BOOLEAN
    // parameters and otherwise as 0 or 1 in INT64.
    const InputShape &declared = declaredShapes[index];
    QByteArray &bytes = encoded[index];
    bytes.clear();
    if (isNullValue(value))
        return declared;
    switch (value.typeId()) {
    case QMetaType::QString:
        bytes = value.toString().toUtf8();
        if (declared.type == SQL_BLOB)
            return declared;
        return {SQL_VARYING, unsigned(qMax<qsizetype>(1, bytes.size())), charSetUtf8, 0, 0};
    case QMetaType::QByteArray:
        bytes = value.toByteArray();
        if (declared.type == SQL_BLOB)
            return declared;
        return {SQL_VARYING, unsigned(qMax<qsizetype>(1, bytes.size())), charSetOctets, 0, 0};
    case QMetaType::Bool:
        if (declared.type == SQL_BOOLEAN)
            return declared;
        return {SQL_INT64, 8, 0, 0, 0};
    case QMetaType::Double:
    case QMetaType::Float:
        return {SQL_DOUBLE, 8, 0, 0, 0};
    case QMetaType::QDate:
        return {SQL_TYPE_DATE, 4, 0, 0, 0};
    case QMetaType::QTime:
        return {SQL_TYPE_TIME, 4, 0, 0, 0};
    case QMetaType::QDateTime:
        return {SQL_TIMESTAMP, 8, 0, 0, 0};
    default:
        if (isIntegerType(value))
            return {SQL_INT64, 8, 0, 0, 0};
        // Anything else travels as its text and the engine converts it.
        bytes = value.toString().toUtf8();
        if (declared.type == SQL_BLOB)
            return declared;
        return {SQL_VARYING, unsigned(qMax<qsizetype>(1, bytes.size())), charSetUtf8, 0, 0};
    }
}

void Statement::Private::bindInput()
{
    const unsigned count = unsigned(declaredShapes.size());
    if (count == 0)
        return;
    std::vector<InputShape> shapes;
    shapes.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        shapes.push_back(shapeFor(i, values[size_t(nameOfMarker[i])]));

    // The message is rebuilt only when a shape differs from the last run. A string changing from
    // 'ab' to 'abc' changes its VARYING length from 2 to 3 and forces a rebuild, while 'ab' to
    // 'cd' reuses the message.
    if (!input || shapes != inputShapes) {
        Firebird::IMetadataBuilder *builder = declaredInput->getBuilder(&status);
        const auto releaseBuilder = qScopeGuard([builder] { builder->release(); });
        for (unsigned i = 0; i < count; ++i) {
            const InputShape &shape = shapes[i];
            // Setting the low bit lets every parameter carry a NULL flag.
            builder->setType(&status, i, shape.type | 1u);
            builder->setLength(&status, i, shape.length);
            builder->setCharSet(&status, i, shape.charSet);
            builder->setSubType(&status, i, shape.subType);
            builder->setScale(&status, i, shape.scale);
        }
        if (input)
            input->release();
        // Cleared before getMetadata(), so a throw there leaves no released pointer in `input`,
        // and the next run rebuilds.
        input = nullptr;
        input = builder->getMetadata(&status);
        inputShapes = std::move(shapes);
        inputOffsets.resize(count);
        inputNullOffsets.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            inputOffsets[i] = input->getOffset(&status, i);
            inputNullOffsets[i] = input->getNullOffset(&status, i);
        }
        inputBuffer.resize(input->getMessageLength(&status));
    }
    // Values are written on every run, including runs that reuse the message.
    for (unsigned i = 0; i < count; ++i)
        writeInput(i, values[size_t(nameOfMarker[i])]);
}

void Statement::Private::writeInput(unsigned index, const QVariant &value)
{
    unsigned char *buffer = inputBuffer.data();
    const unsigned offset = inputOffsets[index];
    const bool null = isNullValue(value);
    // The null indicator is -1 for NULL and 0 for a value; a NULL writes nothing more.
    writeAt<short>(buffer, inputNullOffsets[index], null ? -1 : 0);
    if (null)
        return;
    const InputShape &shape = inputShapes[index];
    switch (shape.type) {
    case SQL_VARYING: {
        const QByteArray &bytes = encoded[index];
        // The VARYING layout is a 2-byte length followed by the bytes. The length comes from
        // shapeFor(), which sized the slot to these same encoded bytes.
        writeAt<unsigned short>(buffer, offset, static_cast<unsigned short>(bytes.size()));
        std::memcpy(buffer + offset + 2, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case SQL_BLOB:
        writeAt<ISC_QUAD>(buffer, offset, writeBlob(encoded[index]));
        break;
    case SQL_BOOLEAN:
        writeAt<FB_BOOLEAN>(buffer, offset, value.toBool() ? FB_TRUE : FB_FALSE);
        break;
    case SQL_INT64:
        writeAt<qint64>(buffer, offset, value.toLongLong());
        break;
    case SQL_DOUBLE:
        writeAt<double>(buffer, offset, value.toDouble());
        break;
    case SQL_TYPE_DATE:
        writeAt<ISC_DATE>(buffer, offset, encodeDate(value.toDate()));
        break;
    case SQL_TYPE_TIME:
        writeAt<ISC_TIME>(buffer, offset, encodeTime(value.toTime()));
        break;
    case SQL_TIMESTAMP: {
        const QDateTime dateTime = value.toDateTime();
        writeAt<ISC_TIMESTAMP>(
            buffer, offset,
            ISC_TIMESTAMP{encodeDate(dateTime.date()), encodeTime(dateTime.time())});
        break;
    }
    default:
        throw Error(QStringLiteral("Desteklenmeyen parametre türü (%1).").arg(shape.type));
    }
}

ISC_QUAD Statement::Private::writeBlob(const QByteArray &bytes)
{
    Status status;
    ISC_QUAD id{};
    // The blob is created in the connection's current transaction and written in segments of at
    // most 32768 bytes; 70000 bytes go as 32768, 32768 and 4464. Empty input writes no segment but
    // still closes a blob and returns its id.
    Firebird::IBlob *blob =
        connection->attachment()->createBlob(&status, connection->transaction(), &id, 0, nullptr);
    try {
        constexpr qsizetype segment = 32768;
        for (qsizetype at = 0; at < bytes.size(); at += segment) {
            const qsizetype length = qMin(segment, bytes.size() - at);
            blob->putSegment(&status, unsigned(length), bytes.constData() + at);
        }
        blob->close(&status);
    } catch (...) {
        Status ignored;
        try {
            blob->cancel(&ignored); // frees the half-written blob and the interface
        } catch (const Error &) {
            blob->release();
        }
        throw;
    }
    return id;
}

QByteArray Statement::Private::readBlob(ISC_QUAD id) const
{
    Status status;
    Firebird::IBlob *blob =
        connection->attachment()->openBlob(&status, connection->transaction(), &id, 0, nullptr);
    QByteArray bytes;
    try {
        char chunk[32768];
        for (;;) {
            unsigned length = 0;
            const int result = blob->getSegment(&status, sizeof chunk, chunk, &length);
            // RESULT_SEGMENT means the segment was longer than the chunk, and the rest arrives on
            // the next call. Both results are appended, and any other result ends the loop.
            if (result != Firebird::IStatus::RESULT_OK &&
                result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            bytes.append(chunk, qsizetype(length));
        }
        blob->close(&status);
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

void Statement::Private::closeCursor()
{
    // The flags are cleared even when there is no cursor, so a pending singleton row is dropped as
    // well.
    rowReady = false;
    singletonPending = false;
    if (!cursor)
        return;
    try {
        cursor->close(&status);
    } catch (const Error &) {
        cursor->release(); // the transaction already ended; the cursor went with it
    }
    cursor = nullptr;
}

void Statement::execute()
{
    Firebird::IStatement *statement = d->handle();
    // Any previous cursor is closed before binding, so new values never meet an open result.
    d->closeCursor();
    d->bindInput();
    Status &status = d->status;
    Firebird::ITransaction *transaction = d->connection->transaction();
    // With no parameters, bindInput() leaves input null, and the declared metadata goes with no
    // data.
    void *inputData = d->input ? d->inputBuffer.data() : nullptr;
    Firebird::IMessageMetadata *input = d->input ? d->input : d->declaredInput;
    d->affected = 0;
    // Statements with a cursor are only opened here; their rows come from next(). Other statements
    // run at once, filling the output buffer when they have columns, and next() then returns that
    // row once.
    if (d->hasCursor) {
        d->cursor = statement->openCursor(&status, transaction, input, inputData, d->output, 0);
        return;
    }
    const bool returnsRow = !d->columns.empty();
    statement->execute(&status, transaction, input, inputData, returnsRow ? d->output : nullptr,
                       returnsRow ? d->outputBuffer.data() : nullptr);
    d->singletonPending = returnsRow;
    // Only insert, update, delete and procedure execution report affected records; every other
    // type leaves 0.
    switch (d->statementType) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        d->affected = qint64(statement->getAffectedRecords(&status));
        break;
    default:
        break;
    }
}

bool Statement::next()
{
    // A row from execute() is handed out before the cursor is consulted, and only once.
    if (d->singletonPending) {
        d->singletonPending = false;
        d->rowReady = true;
        return true;
    }
    if (!d->cursor) {
        d->rowReady = false;
        return false;
    }
    Status &status = d->status;
    if (d->cursor->fetchNext(&status, d->outputBuffer.data()) == Firebird::IStatus::RESULT_OK) {
        d->rowReady = true;
        return true;
    }
    // At the end the cursor is closed at once, so it no longer pins the transaction.
    d->closeCursor();
    return false;
}

void Statement::close()
{
    d->closeCursor();
}

bool Statement::hasOpenCursor() const
{
    return d->cursor != nullptr;
}

qint64 Statement::affectedRows() const
{
    return d->affected;
}

int Statement::columnCount() const
{
    return int(d->columns.size());
}

const Column &Statement::column(int index) const
{
    return d->columns.at(size_t(index));
}

int Statement::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Statement::isNull(int index) const
{
    // Throws before next() has returned true and after it returns false. A non-zero null indicator
    // means NULL.
    if (!d->rowReady)
        throw Error(QStringLiteral("Okunacak satır yok."));
    return readAt<short>(d->outputBuffer.data(), d->nullOffsets.at(size_t(index))) != 0;
}

QVariant Statement::value(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Sonuçta %1 adında bir sütun yok.").arg(name));
    return value(index);
}

QVariant Statement::value(int index) const
{
    if (isNull(index))
        return QVariant();
    const Column &column = d->columns.at(size_t(index));
    const unsigned char *buffer = d->outputBuffer.data();
    const unsigned offset = d->offsets[size_t(index)];
    // Decodes the field by its SQL type. Scaled integers become doubles; NUMERIC 12345 at scale -2
    // reads as 123.45, while scale 0 stays an integer. Octets columns become bytes and other text
    // becomes a string. CHAR values are cut to their character length. A text-subtype blob that is
    // not octets is decoded as UTF-8.
    switch (column.type) {
    case SQL_VARYING: {
        const auto length = readAt<unsigned short>(buffer, offset);
        const char *bytes = reinterpret_cast<const char *>(buffer + offset + 2);
        if (column.charSet == charSetOctets)
            return QByteArray(bytes, length);
        return QString::fromUtf8(bytes, length);
    }
    case SQL_TEXT: {
        const char *bytes = reinterpret_cast<const char *>(buffer + offset);
        if (column.charSet == charSetOctets)
            return QByteArray(bytes, qsizetype(column.length));
        return leftCodePoints(QString::fromUtf8(bytes, qsizetype(column.length)),
                              column.characterLength());
    }
    case SQL_SHORT:
        if (column.scale < 0)
            return scaled(readAt<qint16>(buffer, offset), column.scale);
        return int(readAt<qint16>(buffer, offset));
    case SQL_LONG:
        if (column.scale < 0)
            return scaled(readAt<qint32>(buffer, offset), column.scale);
        return int(readAt<qint32>(buffer, offset));
    case SQL_INT64:
        if (column.scale < 0)
            return scaled(readAt<qint64>(buffer, offset), column.scale);
        return readAt<qint64>(buffer, offset);
    case SQL_FLOAT:
        return double(readAt<float>(buffer, offset));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(buffer, offset);
    case SQL_BOOLEAN:
        return readAt<FB_BOOLEAN>(buffer, offset) != FB_FALSE;
    case SQL_TYPE_DATE:
        return decodeDate(readAt<ISC_DATE>(buffer, offset));
    case SQL_TYPE_TIME:
        return decodeTime(readAt<ISC_TIME>(buffer, offset));
    case SQL_TIMESTAMP: {
        const auto stamp = readAt<ISC_TIMESTAMP>(buffer, offset);
        return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
    }
    case SQL_BLOB: {
        const QByteArray bytes = d->readBlob(readAt<ISC_QUAD>(buffer, offset));
        if (column.subType == int(blobSubTypeText) && column.charSet != charSetOctets)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    default:
        throw Error(
            QStringLiteral("Desteklenmeyen sütun türü (%1): %2").arg(column.type).arg(column.name));
    }
}

} // namespace fb

namespace fb {

// Unlike value(), there is no row or NULL check and the scale is ignored. Any type other than
// SHORT or LONG is read as 64 bits, so the caller must match the column type and check isNull()
// first.
qint64 Statement::integerValue(int index) const
{
    const unsigned char *buffer = d->outputBuffer.data();
    const unsigned offset = d->offsets[size_t(index)];
    switch (d->columns[size_t(index)].type) {
    case SQL_SHORT:
        return readAt<qint16>(buffer, offset);
    case SQL_LONG:
        return readAt<qint32>(buffer, offset);
    default:
        return readAt<qint64>(buffer, offset);
    }
}

// Applies the column's scale: SQL_LONG 12345 at scale -2 gives 123.45.
double Statement::floatValue(int index) const
{
    const Column &column = d->columns[size_t(index)];
    const unsigned char *buffer = d->outputBuffer.data();
    const unsigned offset = d->offsets[size_t(index)];
    switch (column.type) {
    case SQL_FLOAT:
        return readAt<float>(buffer, offset);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(buffer, offset);
    case SQL_SHORT:
        return scaled(readAt<qint16>(buffer, offset), column.scale);
    case SQL_LONG:
        return scaled(readAt<qint32>(buffer, offset), column.scale);
    default:
        return scaled(readAt<qint64>(buffer, offset), column.scale);
    }
}

// Reads the VARYING layout, a 2-byte length then the bytes. The view points into the output
// buffer, and the next fetch overwrites it.
QByteArrayView Statement::textBytes(int index) const
{
    const unsigned char *buffer = d->outputBuffer.data();
    const unsigned offset = d->offsets[size_t(index)];
    const auto length = readAt<unsigned short>(buffer, offset);
    return QByteArrayView(reinterpret_cast<const char *>(buffer + offset + 2), length);
}

qint64 Statement::dateJulianDay(int index) const
{
    // ISC_DATE counts days from 17 November 1858, Julian day 2400001.
    return qint64(readAt<ISC_DATE>(d->outputBuffer.data(), d->offsets[size_t(index)])) + 2400001;
}

int Statement::timeMilliseconds(int index) const
{
    // ISC_TIME counts ten-thousandths of a second.
    return int(readAt<ISC_TIME>(d->outputBuffer.data(), d->offsets[size_t(index)]) / 10);
}

} // namespace fb
