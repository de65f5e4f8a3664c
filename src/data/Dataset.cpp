/*
 * Holds the rows of one select statement in a ColumnStore and keeps a current-row cursor over
 * them, writing edits back to one table through generated INSERT, UPDATE and DELETE statements.
 * Rows are read all at once by open, or by openIncrementally: a first batch, then slices from a
 * zero-interval timer, with an optional in-memory sort on a worker thread once the scan completes.
 * An optional row filter maps visible row numbers to stored ones through m_visible, and
 * m_unannounced hides rows that are read but not yet reported. Row changes are bracketed by
 * about-to and done signals so item models can follow, and moves emit currentRowChanged. Field is
 * a small handle that reads and writes one column of the current row.
 */
#include "Dataset.h"

#include "DataConnection.h"
#include "Formats.h"
#include "fb/Connection.h"
#include "fb/Error.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>

namespace {
// A slice of the background fetch: long enough to read thousands of rows, short enough that
// the window answers between two slices.
constexpr qint64 sliceNanoseconds = 20'000'000;
} // namespace

// --- Field ---------------------------------------------------------------------------------

Field::Field(Dataset &dataset, int column)
    : m_dataset(&dataset)
    , m_column(column)
{}

QVariant Field::value() const
{
    // The row is looked up at call time, so a Field made earlier follows the cursor. It throws
    // when no row is current.
    return m_dataset->value(m_dataset->requireCurrent(), m_column);
}

QString Field::asString() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates and times get fixed day.month.year and 24-hour patterns. Other types use
        // QVariant's own text, so a null gives an empty string.
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    // A null or non-numeric value gives 0.
    return value().toLongLong();
}

double Field::asFloat() const
{
    return value().toDouble();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A date value is widened to midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A timestamp is narrowed to its date.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

bool Field::isNull() const
{
    return value().isNull();
}

void Field::setValue(const QVariant &value)
{
    // Goes through the dataset's checks: it throws outside Edit or Insert and converts the value
    // to the column's kind.
    m_dataset->setValue(m_column, value);
}

// --- Dataset -------------------------------------------------------------------------------

Dataset::Dataset(DataConnection &database, const QString &name, QObject *parent)
    : QObject(parent)
    , m_database(&database)
    , m_name(name)
    , m_rows(std::make_unique<ColumnStore>())
{
    setObjectName(name);
    // Paired with detach in the destructor, which runs only while m_database is still set.
    database.attach(this);
}

Dataset::~Dataset()
{
    if (m_database) {
        // Any running sort is waited for and an open cursor closed before the dataset leaves the
        // connection.
        stopFetching();
        m_database->detach(this);
    }
}

DataConnection &Dataset::database() const
{
    if (!m_database)
        throw fb::Error(QStringLiteral("%1: veri modülü kapandı.").arg(m_name));
    return *m_database;
}

void Dataset::setSelectSql(const QStringList &lines)
{
    // A new statement closes the rows, drops the prepared statement and the parameters, and turns
    // the dataset from in-memory rows back to a database select.
    close();
    m_inMemory = false;
    m_rowsEditable = false;
    m_sql = lines;
    m_select.reset();
    m_parameters.clear();
}

void Dataset::clearSql()
{
    setSelectSql({});
}

void Dataset::addSql(const QString &line)
{
    QStringList lines = m_sql;
    lines.append(line);
    // Keeps the parameters that setSelectSql clears. The statement is prepared again on next use.
    const QVariantMap kept = m_parameters;
    setSelectSql(lines);
    m_parameters = kept;
}

void Dataset::setParameter(const QString &name, const QVariant &value)
{
    // Names are stored in upper case, so setParameter("id") and parameter("ID") meet.
    // bindParameters looks up the statement's names as they are, so only upper-case statement
    // names find them.
    m_parameters.insert(name.toUpper(), value);
}

QVariant Dataset::parameter(const QString &name) const
{
    return m_parameters.value(name.toUpper());
}

QStringList Dataset::parameterNames()
{
    // Prepares on demand, so this can throw on an empty statement or a failed prepare.
    ensurePrepared();
    return m_select->parameterNames();
}

void Dataset::setMaster(Dataset *master)
{
    // Disconnecting the empty handle left by a first call does nothing.
    disconnect(m_masterMoved);
    m_master = master;
    // Opening, reading again and moving all end in currentRowChanged.
    if (master)
        m_masterMoved = connect(master, &Dataset::currentRowChanged, this, &Dataset::masterMoved);
}

void Dataset::masterMoved()
{
    if (!isOpen() || !m_master || !m_followsMaster)
        return;
    // An edit in progress is posted first, as leaving the row would; a failing post stops here.
    checkBrowse();
    // A detail whose statement takes nothing from the master keeps its rows.
    ensurePrepared();
    bool follows = false;
    // A parameter follows the master only when no explicit value is set and the master has a field
    // of that name; bindParameters then takes it from the master's current row.
    for (const QString &name : m_select->parameterNames())
        if (!m_parameters.contains(name) && m_master->fieldIndex(name) >= 0)
            follows = true;
    if (follows)
        refresh();
}

void Dataset::ensurePrepared()
{
    DataConnection &db = database();
    // The statement is prepared again whenever the connection's generation differs from the one it
    // was prepared for.
    if (m_select && m_preparedFor == db.generation())
        return;
    // Lines of whitespace alone count as empty.
    if (m_sql.join(QString()).trimmed().isEmpty())
        throw fb::Error(QStringLiteral("%1: komut boş.").arg(m_name));
    m_select = std::make_unique<fb::Statement>(db.connection(), m_sql.join(QLatin1Char('\n')));
    m_preparedFor = db.generation();
    m_fields.clear();
    for (int i = 0; i < m_select->columnCount(); ++i)
        m_fields.push_back(m_select->column(i));
    // Preparing replaces the store with an empty one of the new columns. Setting
    // m_writeStatementsFor to -1 forces the write statements to be built again.
    m_rows = std::make_unique<ColumnStore>();
    m_rows->describe(*m_select);
    m_writeStatementsFor = -1;
}

void Dataset::prepare()
{
    ensurePrepared();
}

void Dataset::bindParameters(fb::Statement &statement)
{
    // Each parameter takes its explicit value first, then the master's field of the same name on
    // its current row, and null otherwise. A master with no current row also gives null.
    for (const QString &name : statement.parameterNames()) {
        if (m_parameters.contains(name)) {
            statement.setParameter(name, m_parameters.value(name));
        } else if (m_master && m_master->isOpen() && m_master->fieldIndex(name) >= 0) {
            const int row = m_master->currentRow();
            statement.setParameter(name, row >= 0 ? m_master->value(row, m_master->fieldIndex(name))
                                                  : QVariant());
        } else {
            statement.setParameter(name, QVariant());
        }
    }
}

std::vector<int> Dataset::memoryOrderColumns() const
{
    std::vector<int> columns;
    // Each (table, field) pair of the memory order has to be a column of the select, matched
    // without case on source relation and field; otherwise this throws.
    for (const auto &[table, field] : m_memoryOrder) {
        const auto found = std::find_if(m_fields.begin(), m_fields.end(), [&](const fb::Column &c) {
            return c.relation.compare(table, Qt::CaseInsensitive) == 0 &&
                   c.field.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (found == m_fields.end())
            throw fb::Error(
                QStringLiteral("%1: sıralama alanı %2.%3 okunmuyor.").arg(m_name, table, field));
        columns.push_back(int(found - m_fields.begin()));
    }
    return columns;
}

// The select with FIRST n after its SELECT and the indexed order at its end; empty when the
// statement does not start with SELECT.
QString Dataset::firstRowsSql(int rows) const
{
    // For "select a from t" and rows 50 the result is "select first 50 a from t", a new line, then
    // m_indexedOrder. The text goes in right after the matched word.
    QString text = m_sql.join(QLatin1Char('\n'));
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = select.match(text);
    if (!found.hasMatch())
        return {};
    text.insert(found.capturedEnd(), QStringLiteral(" first %1").arg(rows));
    return text + QLatin1Char('\n') + m_indexedOrder;
}

// Reads into a new store and takes it only when the whole read succeeded, so a failed read
// leaves the rows, the filter and the current row as they were.
void Dataset::read()
{
    // An incremental fetch or sort in progress writes into the store about to be replaced, so it
    // is abandoned first.
    stopFetching();
    if (m_inMemory) {
        // Rows of the program's own: nothing to read. They stay until closed.
        refilter();
        return;
    }
    ensurePrepared();
    bindParameters(*m_select);
    auto fresh = std::make_unique<ColumnStore>();
    fresh->describe(*m_select);
    m_select->execute();
    // Every row is read before the swap.
    while (m_select->next())
        fresh->appendFrom(*m_select);
    m_select->close();
    if (!m_memoryOrder.isEmpty())
        fresh->sortRows(memoryOrderColumns());
    fresh->squeeze();
    // The old store ends up in fresh and is freed on return. Any throw before this line leaves
    // m_rows untouched.
    m_rows.swap(fresh);
    refilter();
}

void Dataset::refilter()
{
    // With no filter m_visible stays empty and storedRow maps each row to itself.
    m_visible.clear();
    if (!m_filter)
        return;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (m_filter(row))
            m_visible.push_back(row);
}

// The rows are in: browse from the first, and tell the readers.
void Dataset::becomeOpen()
{
    m_state = State::Browse;
    // With rows the first one becomes current; an empty list gives -1 with both eof and bof set.
    m_current = recordCount() > 0 ? 0 : -1;
    m_eof = m_bof = recordCount() == 0;
    emit reset();
    emit stateChanged();
    emit currentRowChanged(m_current);
}

void Dataset::open()
{
    if (isOpen())
        return;
    // A failed read still emits reset, so each aboutToReset is matched. The error goes on to the
    // caller with the state unchanged.
    emit aboutToReset();
    try {
        read();
    } catch (...) {
        emit reset();
        throw;
    }
    becomeOpen();
}

void Dataset::openIncrementally(int firstRows)
{
    if (isOpen())
        return;
    const bool ordered = !m_memoryOrder.isEmpty();
    // Reading the first rows in order needs an indexed order and a statement that starts with
    // SELECT. Without them everything is read at once, and fetchFinished is still emitted for
    // callers waiting on it.
    if (ordered && (m_indexedOrder.isEmpty() || firstRowsSql(1).isEmpty())) {
        open();
        emit fetchFinished();
        return;
    }
    emit aboutToReset();
    try {
        stopFetching();
        ensurePrepared();
        // Into a new store, taken once the first rows are in: a failing read leaves the rows
        // as they were, as open() does.
        auto fresh = std::make_unique<ColumnStore>();
        bool more = true;
        if (ordered) {
            // The first rows through the index that serves the order; the whole list by a
            // plain scan, put in order in memory when it is complete.
            fb::Statement first(database().connection(), firstRowsSql(std::max(firstRows, 1)));
            bindParameters(first);
            fresh->describe(first);
            first.execute();
            while (first.next())
                fresh->appendFrom(first);
            bindParameters(*m_select);
            // The full scan fills m_pending. m_rows keeps showing the first rows until
            // takeScannedRows.
            m_pending = std::make_unique<ColumnStore>();
            m_pending->describe(*m_select);
            m_select->execute();
        } else {
            bindParameters(*m_select);
            fresh->describe(*m_select);
            m_select->execute();
            // more turns false when the cursor runs out first. With firstRows 100 on a 40-row
            // result, 40 rows are read, more is false and the cursor closes. With exactly 100 rows
            // more stays true, and the first slice finds the end.
            for (int row = 0; row < std::max(firstRows, 1) && (more = m_select->next()); ++row)
                fresh->appendFrom(*m_select);
            if (!more)
                m_select->close();
        }
        m_rows.swap(fresh);
        refilter();
        m_fetching = more;
    } catch (...) {
        // On failure the pending scan is dropped and the cursor closed; m_rows is as it was, since
        // the swap comes last.
        m_pending.reset();
        if (m_select && m_select->hasOpenCursor())
            m_select->close();
        emit reset();
        throw;
    }
    becomeOpen();
    // A result smaller than the first batch is already complete, and fetchFinished follows the
    // open signals at once.
    if (!m_fetching) {
        finishFetching();
        return;
    }
    // The timer is made once and reused. Interval 0 runs a slice after each pass of the event loop
    // until the fetch ends.
    if (!m_fetchTimer) {
        m_fetchTimer = new QTimer(this);
        m_fetchTimer->setInterval(0);
        connect(m_fetchTimer, &QTimer::timeout, this, &Dataset::fetchSliceFromEventLoop);
    }
    m_fetchTimer->start();
}

void Dataset::fetchSliceFromEventLoop()
{
    try {
        // No row limit, only the time budget.
        fetchSlice(std::numeric_limits<int>::max(), sliceNanoseconds);
    } catch (const fb::Error &error) {
        emit fetchFailed(error.displayText());
    }
}

void Dataset::fetchSlice(int limit, qint64 budgetNs)
{
    if (!m_fetching)
        return;
    // While the worker sorts, a reader such as next or fetchAll blocks here until the sort ends,
    // then takes the rows. startSorting has already stopped the timer.
    if (m_sorting) { // a reader that needs the rows waits for the order
        takeSortedRows();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // In the ordered case rows go to m_pending, m_rows does not grow, and nothing is announced
    // until the scan completes.
    ColumnStore &target = m_pending ? *m_pending : *m_rows;
    const int before = m_rows->rowCount();
    bool more = true;
    std::exception_ptr failure; // rows read before a failure are announced first
    try {
        for (int row = 0; row < limit; ++row) {
            // The clock is read every 64 rows: a row takes about a microsecond.
            if ((row & 63) == 63 && timer.nsecsElapsed() >= budgetNs)
                break;
            if (!(more = m_select->next()))
                break;
            target.appendFrom(*m_select);
            // Rows added straight to m_rows are counted as unannounced, so recordCount leaves them
            // out until the signals below.
            if (!m_pending)
                ++m_unannounced;
        }
    } catch (...) {
        // The exception is kept so that rows read before it are still announced.
        failure = std::current_exception();
    }
    // Announced before the fetch may end, so that fetchFinished comes after the last rows.
    const int after = m_rows->rowCount();
    if (after > before) {
        // Only new stored rows that pass the filter get visible positions, at the end of
        // m_visible. With 10 visible rows and 3 new ones passing, readers see
        // aboutToAppendRows(10, 12).
        if (m_filter) {
            std::vector<int> shown;
            for (int row = before; row < after; ++row)
                if (m_filter(row))
                    shown.push_back(row);
            // With a filter recordCount does not use m_unannounced.
            m_unannounced = 0;
            if (!shown.empty()) {
                const int first = int(m_visible.size());
                const int last = first + int(shown.size()) - 1;
                emit aboutToAppendRows(first, last);
                m_visible.insert(m_visible.end(), shown.begin(), shown.end());
                emit rowsAppended(first, last);
            }
        } else {
            // aboutToAppendRows goes out while m_unannounced still hides the rows, so a model's
            // count before beginInsertRows is the old one. Clearing it between the two signals
            // makes the rows count for endInsertRows.
            emit aboutToAppendRows(before, after - 1);
            m_unannounced = 0;
            emit rowsAppended(before, after - 1);
        }
        // The first row becomes current once rows appear after an empty start, for instance when
        // the first batch was all filtered out.
        if (m_current < 0 && recordCount() > 0) {
            m_current = 0;
            m_eof = m_bof = false;
            emit currentRowChanged(0);
        }
    }
    if (failure) {
        stopFetching();
        std::rethrow_exception(failure);
    }
    if (!more) {
        try {
            // At the end of the cursor an ordered scan goes on to be sorted, and fetchFinished
            // comes later from takeSortedRows.
            m_select->close();
            if (m_pending) {
                startSorting();
                return;
            }
        } catch (...) {
            // A failed close, or a sort that cannot start, stops the fetch before the error goes
            // on.
            stopFetching();
            throw;
        }
        finishFetching();
    }
}

// Orders a complete scan on a thread of its own (memory only, no database), so that the window
// keeps answering; the rows are taken on this thread when it is done.
void Dataset::startSorting()
{
    // Throws before anything is stopped when an order column is not read.
    const std::vector<int> columns = memoryOrderColumns();
    if (m_fetchTimer)
        m_fetchTimer->stop();
    // The worker gets a raw pointer into m_pending. stopFetching and takeSortedRows both wait for
    // the thread before m_pending is freed or moved.
    ColumnStore *rows = m_pending.get();
    m_sorter.reset(QThread::create([rows, columns] { rows->sortRows(columns); }));
    m_sorting = true;
    // Each sort gets a number. stopFetching increments m_sortings, so a finished signal from an
    // abandoned sort no longer matches and is ignored.
    connect(m_sorter.get(), &QThread::finished, this, [this, sorting = ++m_sortings] {
        if (m_sorting && sorting == m_sortings)
            takeSortedRows();
    });
    m_sorter->start();
}

void Dataset::takeSortedRows()
{
    // From the finished handler this returns at once; from fetchSlice it blocks until the sort
    // ends.
    m_sorter->wait();
    m_sorter.reset();
    m_sorting = false;
    takeScannedRows();
    finishFetching();
}

// The scan is complete: its rows, in order, replace the first rows. When the first rows are
// the start of them, as they are unless the rows changed between the two reads, the rest is
// announced as rows appended; otherwise readers see a reset, on the same row number.
void Dataset::takeScannedRows()
{
    std::unique_ptr<ColumnStore> scanned = std::move(m_pending);
    const int shown = m_rows->rowCount();
    // The first rows count as the start of the scan when each cell matches. With 50 rows shown and
    // 1000 scanned, a match announces rows 50 to 999 as appended.
    bool same = scanned->rowCount() >= shown;
    for (int row = 0; same && row < shown; ++row)
        for (int column = 0; same && column < fieldCount(); ++column)
            same = scanned->value(row, column) == m_rows->value(row, column);
    if (!same) {
        emit aboutToReset();
        const int row = m_current;
        m_rows.swap(scanned);
        refilter();
        // The row number is kept where possible: row 120 with 80 rows left becomes 79.
        m_current = recordCount() == 0 ? -1 : std::clamp(row, 0, recordCount() - 1);
        m_eof = m_bof = recordCount() == 0;
        emit reset();
        emit currentRowChanged(m_current);
        return;
    }
    const int total = scanned->rowCount();
    // Set before the swap, so recordCount still reports the rows already shown until
    // aboutToAppendRows has gone out.
    m_unannounced = m_filter ? 0 : total - shown;
    m_rows.swap(scanned);
    scanned.reset();
    if (m_filter) {
        std::vector<int> visible;
        for (int row = shown; row < total; ++row)
            if (m_filter(row))
                visible.push_back(row);
        if (!visible.empty()) {
            const int first = int(m_visible.size());
            const int last = first + int(visible.size()) - 1;
            emit aboutToAppendRows(first, last);
            m_visible.insert(m_visible.end(), visible.begin(), visible.end());
            emit rowsAppended(first, last);
        }
    } else if (total > shown) {
        emit aboutToAppendRows(shown, total - 1);
        m_unannounced = 0;
        emit rowsAppended(shown, total - 1);
    }
    if (m_current < 0 && recordCount() > 0) {
        m_current = 0;
        m_eof = m_bof = false;
        emit currentRowChanged(0);
    }
}

void Dataset::finishFetching()
{
    if (m_fetchTimer)
        m_fetchTimer->stop();
    m_fetching = false;
    // The store is squeezed only once it is complete.
    m_rows->squeeze();
    emit fetchFinished();
}

void Dataset::fetchAll()
{
    // With no time limit each slice reads to the end, or waits for the sort.
    while (m_fetching)
        fetchSlice(std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max());
}

// Leaves the fetch where it is: the timer stops and the cursor closes. No signal.
void Dataset::stopFetching()
{
    m_unannounced = 0;
    if (m_sorter) {
        // A running sort is waited for rather than interrupted, since it works on m_pending, which
        // is freed next.
        m_sorter->wait();
        m_sorter.reset();
    }
    m_sorting = false;
    ++m_sortings;
    m_pending.reset();
    if (!m_fetching)
        return;
    m_fetching = false;
    if (m_fetchTimer)
        m_fetchTimer->stop();
    try {
        // Close errors are ignored, so stopping always leaves the fetch ended.
        if (m_select && m_select->hasOpenCursor())
            m_select->close();
    } catch (const fb::Error &) {
        // The connection is going away; its handles go with it.
    }
}

void Dataset::loadRows(const std::vector<fb::Column> &fields, const std::vector<QVariantList> &rows,
                       RowAccess access)
{
    stopFetching();
    // An edit in progress is posted before the rows are replaced; a failing post throws here and
    // changes nothing.
    if (isOpen())
        checkBrowse();
    auto fresh = std::make_unique<ColumnStore>();
    fresh->describe(fields);
    const int columns = fresh->columnCount();
    for (const QVariantList &values : rows) {
        const int row = fresh->rowCount();
        fresh->insertRow(row);
        // Values beyond the column count are ignored, and columns a short list does not reach keep
        // what insertRow gave them.
        for (int column = 0; column < columns && column < values.size(); ++column)
            fresh->setValue(row, column, values.at(column));
    }
    emit aboutToReset();
    m_inMemory = true;
    m_rowsEditable = access == RowAccess::Editable;
    // Without m_select the dataset reads nothing from the database until setSelectSql is called.
    m_select.reset();
    m_fields = fields;
    m_rows.swap(fresh);
    m_original.clear();
    refilter();
    becomeOpen();
}

void Dataset::close()
{
    // Runs even when closed, so a leftover sort or pending scan is always dropped.
    stopFetching();
    if (!isOpen())
        return;
    emit aboutToReset();
    m_rows->clear();
    m_visible.clear();
    m_original.clear();
    m_state = State::Inactive;
    m_current = -1;
    m_eof = m_bof = true;
    emit reset();
    emit stateChanged();
    emit currentRowChanged(-1);
}

void Dataset::refresh()
{
    if (!isOpen())
        return;
    // refresh keeps the row number, requery goes back to the first row, and fullRefresh follows
    // the key value.
    const int row = m_current;
    if (m_state == State::Insert || m_state == State::Edit)
        cancel(); // reading again replaces the row being edited
    emit aboutToReset();
    try {
        read();
    } catch (...) {
        emit reset();
        throw;
    }
    m_current = recordCount() == 0 ? -1 : std::clamp(row, 0, recordCount() - 1);
    m_eof = m_bof = recordCount() == 0;
    emit reset();
    emit stateChanged();
    emit currentRowChanged(m_current);
}

void Dataset::requery()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (m_state == State::Insert || m_state == State::Edit)
        cancel(); // reading again replaces the row being edited
    emit aboutToReset();
    try {
        read();
    } catch (...) {
        emit reset();
        // A failed query leaves the list empty, as a failed open does.
        close();
        throw;
    }
    becomeOpen();
}

void Dataset::fullRefresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    const int key = keyColumn();
    // The key of the current row is taken before the read replaces the rows.
    const QVariant current = m_current >= 0 && key >= 0 ? value(m_current, key) : QVariant();
    emit aboutToReset();
    try {
        read();
    } catch (...) {
        emit reset();
        // A failed read leaves the dataset closed, as closing and opening again would.
        close();
        throw;
    }
    // An edit in progress goes with the rows it was made on. Readers hear one reset and one
    // move, to the row with the same key (the first row when it is gone): a master's details
    // are read once, for the row it ends on.
    m_original.clear();
    // The edited values went with the old store, so the state is set directly rather than through
    // cancel.
    m_state = State::Browse;
    const int found = current.isNull() ? -1 : findRow(keyColumn(), current);
    m_current = found >= 0 ? found : (recordCount() > 0 ? 0 : -1);
    m_eof = m_bof = recordCount() == 0;
    emit reset();
    emit stateChanged();
    emit currentRowChanged(m_current);
}

qint64 Dataset::execSql()
{
    stopFetching();
    ensurePrepared();
    bindParameters(*m_select);
    m_select->execute();
    const qint64 affected = m_select->affectedRows();
    m_select->close();
    // Recorded whenever a statement has been sent to the database, for callers that check
    // m_posted.
    m_posted = true;
    return affected;
}

int Dataset::recordCount() const
{
    if (!isOpen())
        return 0;
    // With 500 rows stored and 200 unannounced, readers see 300.
    return m_filter ? int(m_visible.size()) : m_rows->rowCount() - m_unannounced;
}

int Dataset::storedRow(int row) const
{
    // A filtered row number outside m_visible makes at() throw std::out_of_range.
    return m_filter ? m_visible.at(size_t(row)) : row;
}

int Dataset::requireCurrent() const
{
    if (m_current < 0)
        throw fb::Error(QStringLiteral("%1: kayıt yok.").arg(m_name));
    return m_current;
}

void Dataset::setCurrentRow(int row)
{
    // An out-of-range or unchanged row is ignored without posting.
    if (!isOpen() || row == m_current || row < 0 || row >= recordCount())
        return;
    // A failing post throws here and the row stays where it was.
    checkBrowse();
    m_current = row;
    m_eof = m_bof = false;
    emit currentRowChanged(row);
}

void Dataset::first()
{
    checkBrowse();
    m_eof = m_bof = recordCount() == 0;
    if (recordCount() > 0 && m_current != 0) {
        m_current = 0;
        emit currentRowChanged(0);
    }
}

void Dataset::next()
{
    checkBrowse();
    // At the last row read so far the next ones are read now, so a reader that walks the rows
    // sees them all.
    while (m_fetching && m_current + 1 >= recordCount())
        fetchSlice(std::numeric_limits<int>::max(), sliceNanoseconds);
    // When the fetch ends without a further row, eof is set and the row stays.
    if (m_current + 1 < recordCount()) {
        ++m_current;
        m_bof = false;
        emit currentRowChanged(m_current);
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkBrowse();
    if (m_current > 0) {
        --m_current;
        m_eof = false;
        emit currentRowChanged(m_current);
    } else {
        m_bof = true;
    }
}

void Dataset::last()
{
    checkBrowse();
    // Reads every row first, which after an ordered incremental open includes waiting for the
    // sort.
    fetchAll();
    m_eof = m_bof = recordCount() == 0;
    if (recordCount() > 0 && m_current != recordCount() - 1) {
        m_current = recordCount() - 1;
        emit currentRowChanged(m_current);
    }
}

bool Dataset::locate(const QString &field, const QVariant &wanted)
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(m_name, field));
    // All rows are read, so a match beyond those read so far is found. The first matching row
    // wins.
    fetchAll();
    const int row = findRow(column, wanted);
    if (row < 0)
        return false;
    if (row != m_current) {
        // An edit is posted only when the cursor actually moves.
        checkBrowse();
        m_current = row;
        emit currentRowChanged(row);
    }
    m_eof = m_bof = false;
    return true;
}

int Dataset::findRow(int column, const QVariant &wanted) const
{
    if (column < 0)
        return -1;
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant v = value(row, column);
        // Null matches only null. A string on either side compares as text, so "5" finds 5;
        // otherwise QVariant equality decides.
        const bool same =
            (v.isNull() || wanted.isNull()) ? v.isNull() == wanted.isNull()
            : (v.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
                ? v.toString() == wanted.toString()
                : v == wanted;
        if (same)
            return row;
    }
    return -1;
}

QString Dataset::fieldName(int column) const
{
    return m_fields.at(size_t(column)).name;
}

int Dataset::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Dataset::fieldByName(const QString &name)
{
    // Prepares to learn the columns when the dataset has not been opened yet.
    if (m_fields.empty() && !m_sql.isEmpty())
        ensurePrepared();
    const int column = fieldIndex(name);
    if (column < 0)
        throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(m_name, name));
    return Field(*this, column);
}

QVariant Dataset::value(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(m_name, field));
    return value(requireCurrent(), column);
}

QVariant Dataset::value(int row, int column) const
{
    // row is a visible row number and goes through the filter mapping.
    return m_rows->value(storedRow(row), column);
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(m_name, field));
    setValue(column, value);
}

void Dataset::setValue(int column, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw fb::Error(QStringLiteral("%1 düzenleme kipinde değil.").arg(m_name));
    // Rows in memory have no key: nothing identifies them elsewhere.
    if (m_state == State::Edit && !m_inMemory && column == keyColumn())
        throw fb::Error(QStringLiteral("%1: kaydın anahtarı (%2) değiştirilemez.")
                            .arg(m_name, fieldName(column)));
    // converted throws before the store is touched.
    m_rows->setValue(storedRow(m_current), column, converted(column, value));
    emit rowChanged(m_current);
}

// The value in the form the column stores, or a clear error; the row is not touched then.
QVariant Dataset::converted(int column, const QVariant &value) const
{
    const bool text = value.typeId() == QMetaType::QString;
    // Blank text is null for columns of any kind but Text, so "  " in an integer column stores
    // null. A text column keeps the blank text.
    if (value.isNull() || (text && value.toString().trimmed().isEmpty() &&
                           m_rows->kind(column) != ColumnStore::Kind::Text))
        return {};
    // Always throws; the QVariant return type lets it stand in the conditional expressions below.
    const auto refuse = [&](const QString &what) -> QVariant {
        throw fb::Error(QStringLiteral("%1 alanı için geçersiz %2: %3")
                            .arg(fieldName(column), what, value.toString()));
    };
    switch (m_rows->kind(column)) {
    case ColumnStore::Kind::Integer: {
        bool ok = false;
        const qint64 number =
            text ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        // A double that is not whole, such as 2.5, converts to a different integer and is refused;
        // 3.0 becomes 3.
        if (!ok ||
            (!text && value.typeId() == QMetaType::Double && value.toDouble() != double(number)))
            return refuse(QStringLiteral("tam sayı"));
        return number;
    }
    case ColumnStore::Kind::Float: {
        if (text) {
            const std::optional<double> number = Formats::parseMoney(value.toString());
            return number ? QVariant(*number) : refuse(QStringLiteral("tutar"));
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? QVariant(number) : refuse(QStringLiteral("tutar"));
    }
    case ColumnStore::Kind::Date:
    case ColumnStore::Kind::Timestamp: {
        const bool stamp = m_rows->kind(column) == ColumnStore::Kind::Timestamp;
        QDateTime moment;
        // An invalid date gives null rather than an error. Date columns keep only the date, while
        // timestamps keep the time, which is midnight for text and date values.
        if (value.typeId() == QMetaType::QDate)
            moment =
                value.toDate().isValid() ? QDateTime(value.toDate(), QTime(0, 0)) : QDateTime();
        else if (value.typeId() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (text) {
            const std::optional<QDate> date = Formats::parseDate(value.toString());
            if (!date)
                return refuse(QStringLiteral("tarih"));
            moment = QDateTime(*date, QTime(0, 0));
        } else {
            return refuse(QStringLiteral("tarih"));
        }
        if (!moment.isValid())
            return {};
        return stamp ? QVariant(moment) : QVariant(moment.date());
    }
    case ColumnStore::Kind::Time: {
        QTime time =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        if (text) {
            // Text is tried with seconds first, then without, so "14:30" becomes 14:30:00.
            time = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm:ss"));
            if (!time.isValid())
                time = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm"));
            if (!time.isValid())
                return refuse(QStringLiteral("saat"));
        }
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case ColumnStore::Kind::Boolean:
        return value.toBool();
    case ColumnStore::Kind::Text:
        return value.toString();
    default:
        return value;
    }
}

int Dataset::keyColumn() const
{
    // An empty key field means the column named ID.
    return fieldIndex(m_keyField.isEmpty() ? QStringLiteral("ID") : m_keyField);
}

bool Dataset::isFieldWritable(int column) const
{
    // In-memory rows are writable in every column when loaded as Editable, in none otherwise.
    if (m_inMemory)
        return m_rowsEditable && column >= 0 && column < fieldCount();
    if (m_updateTable.isEmpty() || column < 0 || column >= fieldCount())
        return false;
    const fb::Column &field = m_fields[size_t(column)];
    if (field.relation.compare(m_updateTable, Qt::CaseInsensitive) != 0 || field.field.isEmpty())
        return false;
    // Only columns read from the update table are writable, and the key only while inserting.
    return column != keyColumn() || m_state == State::Insert;
}

void Dataset::setRowFilter(const RowFilter &filter)
{
    // An edit is posted before the rows the cursor points into are regrouped.
    if (isOpen())
        checkBrowse();
    const int key = keyColumn();
    const QVariant current =
        (isOpen() && m_current >= 0 && key >= 0) ? value(m_current, key) : QVariant();
    emit aboutToReset();
    m_filter = filter;
    refilter();
    // Set before reset, so readers reacting to the reset see a valid row.
    m_current = recordCount() > 0 ? 0 : -1;
    emit reset();
    // Back to the same row where it is still in view; a single currentRowChanged either way.
    if (!current.isNull()) {
        for (int row = 0; row < recordCount(); ++row) {
            // Plain QVariant equality, without findRow's text fallback. When the row is filtered
            // out, the first row stays current.
            if (value(row, key) == current) {
                m_current = row;
                break;
            }
        }
    }
    m_eof = m_bof = recordCount() == 0;
    emit currentRowChanged(m_current);
}

void Dataset::setState(State state)
{
    m_state = state;
    emit stateChanged();
}

// Leaves any edit by posting it, as moving away from an edited row does.
void Dataset::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Dataset::ensureWriteStatements()
{
    if (m_inMemory) {
        // Rows kept in memory are written nowhere; read-only ones take no write at all.
        if (!m_rowsEditable)
            throw fb::Error(QStringLiteral("%1 salt okunur.").arg(m_name));
        return;
    }
    // Without an update table the dataset is read-only.
    if (m_updateTable.isEmpty())
        throw fb::Error(QStringLiteral("%1 salt okunur.").arg(m_name));
    ensurePrepared();
    // The statements are built again only after the select has been prepared again.
    if (m_writeStatementsFor == m_preparedFor && m_insert)
        return;
    const QString key = m_keyField.isEmpty() ? QStringLiteral("ID") : m_keyField;
    m_writtenColumns.clear();
    QStringList names;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const fb::Column &field = m_fields[i];
        if (field.relation.compare(m_updateTable, Qt::CaseInsensitive) != 0 ||
            field.field.isEmpty())
            continue;
        // The key goes first, so it is always P0. Fields ID, NAME and PRICE of table T give INSERT
        // INTO T (ID, NAME, PRICE) VALUES (:P0, :P1, :P2) and UPDATE T SET NAME = :P1, PRICE = :P2
        // WHERE ID = :OLD_KEY.
        if (field.field.compare(key, Qt::CaseInsensitive) == 0) {
            m_writtenColumns.insert(m_writtenColumns.begin(), int(i));
            names.prepend(field.field);
        } else {
            m_writtenColumns.push_back(int(i));
            names.append(field.field);
        }
    }
    // Throws when the select does not read the key of the update table.
    if (names.isEmpty() || names.first().compare(key, Qt::CaseInsensitive) != 0)
        throw fb::Error(QStringLiteral("%1: %2 tablosunun %3 alanı okunmuyor.")
                            .arg(m_name, m_updateTable, key));

    QStringList values, assignments;
    for (qsizetype i = 0; i < names.size(); ++i) {
        values << QStringLiteral(":P%1").arg(i);
        if (i > 0)
            assignments << QStringLiteral("%1 = :P%2").arg(names.at(i)).arg(i);
    }
    fb::Connection &connection = database().connection();
    m_insert = std::make_unique<fb::Statement>(
        connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(m_updateTable, names.join(QStringLiteral(", ")),
                             values.join(QStringLiteral(", "))));
    m_update.reset();
    // A table of nothing but its key gets no UPDATE; post handles that case.
    if (!assignments.isEmpty())
        m_update = std::make_unique<fb::Statement>(
            connection, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_KEY")
                            .arg(m_updateTable, assignments.join(QStringLiteral(", ")), key));
    m_delete = std::make_unique<fb::Statement>(
        connection, QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_KEY").arg(m_updateTable, key));
    m_writeStatementsFor = m_preparedFor;
}

void Dataset::beginRow(int position)
{
    if (!isOpen())
        throw fb::Error(QStringLiteral("%1 açık değil.").arg(m_name));
    checkBrowse();
    ensureWriteStatements();
    fetchAll(); // a row begun goes among every row of the list, not the ones read so far
    // A position at or past the end appends after the last stored row; otherwise the row goes
    // before the stored row now at that position.
    const int stored = position < recordCount() ? storedRow(position) : m_rows->rowCount();
    emit aboutToInsertRow(position);
    m_rows->insertRow(stored);
    if (m_filter) {
        // Stored numbers at or after the insertion point move up by one before the new row is
        // listed.
        for (int &row : m_visible)
            if (row >= stored)
                ++row;
        m_visible.insert(m_visible.begin() + position, stored);
    }
    m_current = position;
    m_eof = m_bof = false;
    m_state = State::Insert;
    emit rowInserted(position);
    emit currentRowChanged(position);
    emit stateChanged();
    // The key is drawn when the row is begun, before anything is typed.
    const int keyColumn = fieldIndex(m_keyField);
    // A generator value fills the key only for database rows with both a key field and a generator
    // set.
    if (!m_inMemory && !m_keyField.isEmpty() && !m_generator.isEmpty() && keyColumn >= 0) {
        m_rows->setValue(stored, keyColumn, database().connection().generatorValue(m_generator));
        emit rowChanged(position);
    }
}

void Dataset::append()
{
    beginRow(recordCount());
}

void Dataset::insert()
{
    // Inserts before the current row, or at the top when none is current.
    beginRow(std::max(m_current, 0));
}

void Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    ensureWriteStatements();
    const int row = requireCurrent();
    m_original.clear();
    // The snapshot serves cancel and gives the OLD_KEY for the UPDATE.
    for (int column = 0; column < fieldCount(); ++column)
        m_original.push_back(value(row, column));
    setState(State::Edit);
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    ensureWriteStatements();
    if (m_inMemory) { // the values are in the store already
        m_original.clear();
        setState(State::Browse);
        return;
    }
    if (m_state == State::Edit && !m_update) { // a table of nothing but its key
        setState(State::Browse);
        return;
    }
    const int stored = storedRow(m_current);
    fb::Statement &statement = m_state == State::Insert ? *m_insert : *m_update;
    // An UPDATE skips P0, the key, which cannot change while editing; the row is found by the key
    // in the snapshot.
    const int first = m_state == State::Insert ? 0 : 1;
    for (size_t i = size_t(first); i < m_writtenColumns.size(); ++i)
        statement.setParameter(QStringLiteral("P%1").arg(i),
                               m_rows->value(stored, m_writtenColumns[i]));
    if (m_state == State::Edit)
        statement.setParameter(QStringLiteral("OLD_KEY"),
                               m_original.at(size_t(m_writtenColumns.front())));
    statement.execute();
    m_posted = true;
    // When no row was updated this throws, and the dataset stays in Edit with the typed values.
    if (m_state == State::Edit && statement.affectedRows() == 0)
        throw fb::Error(QStringLiteral("Değiştirilen kayıt veri tabanında bulunamadı; başka bir "
                                       "kullanıcı silmiş olabilir. Listeyi yenileyiniz."));
    m_original.clear();
    setState(State::Browse);
}

void Dataset::cancel()
{
    // The state becomes Browse before the row goes, so readers reacting to the removal do not try
    // to post it.
    if (m_state == State::Insert) {
        m_state = State::Browse;
        removeStoredRow(m_current);
        emit stateChanged();
    } else if (m_state == State::Edit) {
        const int stored = storedRow(m_current);
        for (size_t column = 0; column < m_original.size(); ++column)
            m_rows->setValue(stored, int(column), m_original[column]);
        m_original.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

void Dataset::remove()
{
    // A row still being inserted exists only in memory and is simply discarded.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    checkBrowse();
    ensureWriteStatements();
    const int position = requireCurrent();
    if (!m_inMemory) {
        // The key is read from the store; it cannot have changed while editing.
        m_delete->setParameter(QStringLiteral("OLD_KEY"),
                               m_rows->value(storedRow(position), m_writtenColumns.front()));
        m_delete->execute();
        m_posted = true;
        if (m_delete->affectedRows() == 0)
            throw fb::Error(
                QStringLiteral("Silinecek kayıt veri tabanında bulunamadı; başka bir kullanıcı "
                               "silmiş olabilir. Listeyi yenileyiniz."));
    }
    removeStoredRow(position);
}

// Takes a row out of the store and the view and moves to the row that took its place.
void Dataset::removeStoredRow(int position)
{
    const int stored = storedRow(position);
    emit aboutToRemoveRow(position);
    m_rows->removeRow(stored);
    if (m_filter) {
        m_visible.erase(m_visible.begin() + position);
        for (int &row : m_visible)
            if (row > stored)
                --row;
    }
    // The row that took its place becomes current, or the one before when the last row went:
    // removing position 4 of 5 rows gives 3, and an empty list gives -1.
    m_current = std::min(position, recordCount() - 1);
    m_eof = m_bof = recordCount() == 0;
    emit rowRemoved(position);
    emit currentRowChanged(m_current);
}

void Dataset::applyUpdates()
{
    // Only the current edit is pending at any time, so applying updates is a post.
    post();
}
