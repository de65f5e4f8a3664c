#pragma once

#include "ColumnStore.h"
#include "fb/Statement.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class DataConnection;
class Dataset;
class QThread;
class QTimer;

// A field of a dataset's current row, read and written by name.
class Field
{
public:
    Field(Dataset &dataset, int column);

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QVariant value() const;
    bool isNull() const;
    void setValue(const QVariant &value);

private:
    Dataset *m_dataset;
    int m_column;
};

// The rows of one select statement on a data module's connection, with a current row, an
// editing state and, where it names a table, the writes of every column of that table:
// insert of every column with the key first, update of every column but the key where the key
// equals the row's key as read, delete by that key. Columns of other tables joined into the
// select are read and never written. A key field with a generator takes its value when a row
// is begun. A detail follows its master: it is read again whenever the master's current row
// changes, its parameters taken from the master's fields of the same name. A row filter
// restricts the rows every reader sees. A dataset may instead hold rows the program made itself
// (loadRows), read-only or edited in memory. No widget code: views read it through a DataSource.
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    // Decides from a stored row (see storedValue()) whether readers see it.
    using RowFilter = std::function<bool(int storedRow)>;

    Dataset(DataConnection &database, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    const QString &name() const { return m_name; }
    DataConnection &database() const;

    // The select statement, as lines; replacing it closes the dataset.
    QStringList selectSql() const { return m_sql; }
    void setSelectSql(const QStringList &lines);
    void clearSql();
    void addSql(const QString &line);
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    QStringList parameterNames();

    // The table written by post and delete; empty for a read-only dataset.
    void setUpdateTable(const QString &table)
    {
        m_updateTable = table;
        m_writeStatementsFor = -1;
    }
    const QString &updateTable() const { return m_updateTable; }
    void setKeyField(const QString &field) { m_keyField = field; }
    const QString &keyField() const { return m_keyField; }
    void setGenerator(const QString &generator) { m_generator = generator; }
    const QString &generator() const { return m_generator; }
    void setMaster(Dataset *master);
    // Whether the dataset reads itself again when the master moves (the default). A detail
    // whose owner queries it anew at every move anyway takes its parameters from the master
    // without the first, wasted read.
    void setFollowsMaster(bool follows) { m_followsMaster = follows; }
    // Orders the rows in memory after each read by these (table, column) pairs of the select,
    // ascending with NULLs first: for lists whose ORDER BY would make the engine sort every
    // wide row through temporary files.
    void setMemoryOrder(const QList<QPair<QString, QString>> &columns) { m_memoryOrder = columns; }
    // The ORDER BY, served by an index, that gives the rows in the memory order: an incremental
    // open reads its first rows through it (SELECT FIRST n ... ORDER BY), a few pages, while
    // the whole list is read by a plain scan and put in order in memory. Walking the index for
    // every row would read a page per row: a card's movements lie all over the table.
    void setIndexedOrder(const QString &orderBy) { m_indexedOrder = orderBy; }
    Dataset *master() const { return m_master; }

    void prepare();
    void open();
    // Opens with the first `firstRows` rows and reads the rest from the event loop, in slices
    // of about 20 ms, so that a window shows the first screen of a long list at once and stays
    // answering while the rest arrives. Each slice is announced by aboutToAppendRows and
    // rowsAppended (positions among the rows readers see, after the row filter), the end by
    // fetchFinished, also when every row came with the first ones. Meanwhile navigation, the
    // row filter and the item model work on the rows read so far; next() at the last of them
    // reads on, last(), locate() and every write read the rest first. close(), reading again
    // or destroying the dataset stops the fetch. A failure while reading on stops it too,
    // keeps the rows read and is told by fetchFailed. A dataset ordered in memory
    // (setMemoryOrder) shows the first rows read through its indexed order and announces the
    // rest at once when the whole list is read and in order (reset instead, on the same row
    // number, when the rows changed between the two reads); without an indexed order it opens
    // whole.
    void openIncrementally(int firstRows = 500);
    bool isFetching() const { return m_fetching; }
    // Reads the rows still to come now: for a reader that needs them all (an export, a report).
    void fetchAll();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Reads the rows again, staying on the same row number.
    void refresh();
    // Reads the rows again with the parameters as they are now and stands on the first: what
    // close() and open() do, with one reset for the readers instead of two. A failure leaves
    // the dataset closed.
    void requery();
    // Reads the rows again, as closing and opening would, and returns to the row with the same
    // key: one reset and one current-row change for the readers, so that a master's details are
    // read once. A failure leaves the dataset closed.
    void fullRefresh();
    // Whether rows the program loads itself take edits.
    enum class RowAccess
    {
        ReadOnly, // shown and read only (the statement table)
        Editable, // edit, setValue, post, append, insert, cancel and remove work in memory
    };
    // Opens the dataset on rows the program computed itself (a table never saved, such as the
    // statement table or the instalment window's plan): the fields as described, the rows in
    // order, each with one value per field. Nothing is read from or written to the database;
    // a later open() reads nothing. Editable rows convert typed values as stored rows do, have
    // no key and draw none from a generator, and a commit or rollback of the connection leaves
    // them as they are.
    void loadRows(const std::vector<fb::Column> &fields, const std::vector<QVariantList> &rows,
                  RowAccess access = RowAccess::ReadOnly);
    // Whether the rows were given by loadRows() rather than read.
    bool isInMemory() const { return m_inMemory; }
    // Runs a statement that returns no rows (a delete of a whole instalment plan).
    qint64 execSql();

    // Navigation over the rows readers see.
    int recordCount() const;
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    // Moves to the first row whose field equals the value exactly (texts case-sensitive).
    bool locate(const QString &field, const QVariant &value);

    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;
    const fb::Column &fieldInfo(int column) const { return m_fields.at(size_t(column)); }
    Field fieldByName(const QString &name);
    QVariant value(const QString &field) const;
    QVariant value(int row, int column) const;
    // A number column's value at a row readers see, 0 for NULL, without a QVariant.
    double number(int row, int column) const { return m_rows->number(storedRow(row), column); }
    void setValue(const QString &field, const QVariant &value);
    void setValue(int column, const QVariant &value);
    ColumnStore::Kind kind(int column) const { return m_rows->kind(column); }
    // Whether a field is written by post: a column of the update table, and not the key of a
    // row already stored (the key identifies the row).
    bool isFieldWritable(int column) const;

    // Rows as stored, before the filter: for row filters.
    int storedRowCount() const { return m_rows->rowCount(); }
    QVariant storedValue(int storedRow, int column) const
    {
        return m_rows->value(storedRow, column);
    }
    void setRowFilter(const RowFilter &filter);
    void clearRowFilter() { setRowFilter({}); }
    bool hasRowFilter() const { return bool(m_filter); }

    State state() const { return m_state; }
    // Whether rows can be begun, edited and removed: a dataset naming its table, or editable
    // rows in memory.
    bool isWritable() const { return m_inMemory ? m_rowsEditable : !m_updateTable.isEmpty(); }
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts an edit still in progress.
    void applyUpdates();

    qint64 memoryUsage() const { return m_rows->memoryUsage(); }

signals:
    void aboutToReset();
    void reset();
    // Around a row begun or removed; `row` is its position among the rows readers see.
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();
    // Around rows read on after openIncrementally, at the end of the rows readers see.
    void aboutToAppendRows(int first, int last);
    void rowsAppended(int first, int last);
    void fetchFinished();
    // Reading on failed: the fetch stopped and the rows read so far stay. No exception leaves
    // the event loop; the window layer shows the text.
    void fetchFailed(const QString &text);

private:
    friend class DataConnection;
    friend class Field;

    void ensurePrepared();
    void ensureWriteStatements();
    void bindParameters(fb::Statement &statement);
    void read();
    void refilter();
    void becomeOpen();
    // Reads up to `limit` rows (or for about `budgetNs`) from the open cursor into the store
    // and announces those readers see; ends the fetch at the end of the rows.
    void fetchSlice(int limit, qint64 budgetNs);
    void fetchSliceFromEventLoop();
    void finishFetching();
    void stopFetching();
    void takeScannedRows();
    void startSorting();
    void takeSortedRows();
    std::vector<int> memoryOrderColumns() const;
    QString firstRowsSql(int rows) const;
    int storedRow(int row) const;
    int requireCurrent() const;
    void setState(State state);
    void checkBrowse();
    void beginRow(int position);
    void removeStoredRow(int position);
    QVariant converted(int column, const QVariant &value) const;
    int keyColumn() const;
    // The first row readers see whose column equals the value as locate() compares; -1.
    int findRow(int column, const QVariant &wanted) const;
    void masterMoved();
    void forgetDatabase()
    {
        stopFetching();
        m_database = nullptr;
    }

    DataConnection *m_database; // Not owned.
    QString m_name;
    QStringList m_sql;
    QVariantMap m_parameters; // set by the program, upper-cased names
    std::unique_ptr<fb::Statement> m_select;
    int m_preparedFor = -1; // DataConnection::generation() the statement was prepared on

    QString m_updateTable;
    QString m_keyField;
    QString m_generator;
    std::unique_ptr<fb::Statement> m_insert;
    std::unique_ptr<fb::Statement> m_update;
    std::unique_ptr<fb::Statement> m_delete;
    std::vector<int> m_writtenColumns;
    int m_writeStatementsFor = -1;

    QList<QPair<QString, QString>> m_memoryOrder;
    QString m_indexedOrder;
    QPointer<Dataset> m_master;
    bool m_followsMaster = true;
    QMetaObject::Connection m_masterMoved;

    bool m_inMemory = false;     // rows given by loadRows(), not read
    bool m_rowsEditable = false; // ... and they take edits, kept in memory
    std::vector<fb::Column> m_fields;
    std::unique_ptr<ColumnStore> m_rows;
    RowFilter m_filter;
    std::vector<int> m_visible; // stored rows readers see, when a filter is set

    QTimer *m_fetchTimer = nullptr; // reads the next slice while openIncrementally fetches
    bool m_fetching = false;
    int m_unannounced = 0;                  // stored rows read in a slice and not yet announced
    std::unique_ptr<ColumnStore> m_pending; // a scan in memory order, not yet readers' rows
    std::unique_ptr<QThread> m_sorter;      // orders m_pending once the scan is complete
    bool m_sorting = false;
    int m_sortings = 0; // tells a finished sort that was given up from the one awaited

    State m_state = State::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<QVariant> m_original; // the row as read, while it is edited
    bool m_posted = false;            // rows posted since the last commit or rollback
};
