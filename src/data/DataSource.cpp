/*
 * Presents a Dataset as a flat Qt table model and keeps an optional selection model in step with
 * the dataset's current row. The dataset's reset, insert, append, remove and change signals become
 * the matching begin and end model notifications. Row moves travel both ways: the selection's
 * currentRowChanged calls setCurrentRow, and the dataset's currentRowChanged moves the selection
 * through the private slot. m_syncing stops each side from echoing the other, and also mutes the
 * selection during single-row inserts and removals. Display values format dates and times, edits
 * go through setCurrentRow, edit and setValue, and database errors come out as failed.
 */
#include "DataSource.h"

#include "Dataset.h"
#include "Formats.h"
#include "fb/Error.h"

#include <QDateTime>
#include <QItemSelectionModel>

DataSource::DataSource(Dataset &dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(&dataset)
{
    // mid(4) drops the first four characters of the dataset's name, so a dataset named Tbl_Orders
    // gives Ds_Orders.
    setObjectName(QStringLiteral("Ds_") + dataset.name().mid(4));
    connect(&dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(&dataset, &Dataset::reset, this, [this] {
        // The column count is cached only here and in the constructor, so columnCount changes only
        // between beginResetModel and endResetModel.
        m_columns = m_dataset->isOpen() ? m_dataset->fieldCount() : 0;
        endResetModel();
    });
    // While a row comes or goes the selection model must not push its own guess of the new
    // current row into the dataset; the dataset's currentRowChanged that follows decides.
    connect(&dataset, &Dataset::aboutToInsertRow, this, [this](int row) {
        m_syncing = true;
        beginInsertRows({}, row, row);
    });
    connect(&dataset, &Dataset::rowInserted, this, [this] {
        endInsertRows();
        m_syncing = false;
    });
    // Rows read on after an incremental open come at the end: the selection stays where it is.
    connect(&dataset, &Dataset::aboutToAppendRows, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&dataset, &Dataset::rowsAppended, this, [this] { endInsertRows(); });
    connect(&dataset, &Dataset::aboutToRemoveRow, this, [this](int row) {
        m_syncing = true;
        beginRemoveRows({}, row, row);
    });
    connect(&dataset, &Dataset::rowRemoved, this, [this] {
        endRemoveRows();
        m_syncing = false;
    });
    connect(&dataset, &Dataset::rowChanged, this, [this](int row) {
        // A negative row or a model with no columns has no cells to report.
        if (row >= 0 && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(&dataset, &Dataset::currentRowChanged, this, &DataSource::currentRowChanged);
    m_columns = dataset.isOpen() ? dataset.fieldCount() : 0;
}

void DataSource::bindSelection(QItemSelectionModel *selection)
{
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Ignored while the dataset is moving the selection itself, while a row is
                // inserted or removed, and when the selection is cleared.
                if (m_syncing || !current.isValid())
                    return;
                m_syncing = true;
                // setCurrentRow may post a pending edit first. If that throws, the dataset stays
                // on its old row, so the selection is put back there before the error is reported.
                // m_syncing is cleared first, or currentRowChanged would return without moving the
                // selection.
                try {
                    m_dataset->setCurrentRow(current.row());
                } catch (const fb::Error &error) {
                    m_syncing = false;
                    currentRowChanged(m_dataset->currentRow()); // back to the dataset's row
                    emit failed(error.displayText());
                    return;
                }
                m_syncing = false;
            });
    // Aligns a newly bound selection with the dataset's row at once, rather than at the next move.
    currentRowChanged(m_dataset->currentRow());
}

void DataSource::currentRowChanged(int row)
{
    // The index built below belongs to this model, so a selection model serving another model is
    // left alone.
    if (!m_selection || m_syncing || m_selection->model() != this)
        return;
    m_syncing = true;
    if (row >= 0 && row < rowCount()) {
        // The column the user was on is kept, so moving between rows does not jump back to the
        // first column.
        const int column =
            m_selection->currentIndex().isValid() ? m_selection->currentIndex().column() : 0;
        m_selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    } else {
        // Covers -1 after a close or on an empty list.
        m_selection->clearCurrentIndex();
    }
    m_syncing = false;
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    // Follows recordCount, which leaves out filtered rows and rows read but not yet announced.
    return parent.isValid() ? 0 : m_dataset->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant value = m_dataset->value(index.row(), index.column());
    // EditRole gets the typed value, so editors receive a QDate or QTime rather than formatted
    // text. Nulls pass through in both roles.
    if (role == Qt::EditRole || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Formats::date(value.toDate());
    case QMetaType::QTime:
        // Only plain times follow m_shortTimes; the time part of a timestamp always takes
        // Formats::time's default.
        return Formats::time(value.toTime(), !m_shortTimes);
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        return Formats::date(stamp.date()) + QLatin1Char(' ') + Formats::time(stamp.time());
    }
    default:
        return value;
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns)
        return m_dataset->fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    // Joined columns are never written, and a stored row's key identifies it.
    const bool key = index.column() == m_dataset->fieldIndex(m_dataset->keyField());
    // Editable when the dataset can write the column, and the key column also whenever the dataset
    // is in Insert state.
    if (m_dataset->isFieldWritable(index.column()) ||
        (key && m_dataset->state() == Dataset::State::Insert))
        flags |= Qt::ItemIsEditable;
    else
        flags &= ~Qt::ItemIsEditable;
    return flags;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Moving to another row posts any edit there first. When the row is already current,
    // setCurrentRow returns at once and an edit in progress is written into directly. Nothing is
    // posted here.
    try {
        m_dataset->setCurrentRow(index.row());
        if (m_dataset->state() == Dataset::State::Browse)
            m_dataset->edit();
        m_dataset->setValue(index.column(), value);
    } catch (const fb::Error &error) {
        emit failed(error.displayText());
        return false;
    }
    return true;
}
