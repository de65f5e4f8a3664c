/*
 * Maps a DataSource's dataset onto a flat table of declared columns, with an optional index from
 * view rows to dataset rows (m_order) and its inverse (m_inverse). The constructor resolves each
 * column's dataset fields and forwards the source's reset, insert, remove and change signals. It
 * translates dataset rows to view rows and keeps the index in step while sorted. Sums and running
 * balances are cached in mutable members filled lazily by ensureTotals; m_totalsRows records how
 * many view rows they cover, and -1 forces a full recount on the next read.
 */
#include "GridModel.h"

#include "Editors.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QCollator>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

GridModel::GridModel(DataSource &source, std::vector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(&source)
    , m_columns(std::move(columns))
{
    // m_formats stays parallel to m_columns; a running balance without a pattern gets ",0.00", the
    // same as the default sum footer.
    for (const GridColumn &column : m_columns)
        m_formats.emplace_back(column.isRunningBalance() && column.pattern.isEmpty()
                                   ? QStringLiteral(",0.00")
                                   : column.pattern);
    // Field indexes are looked up here and after every reset, never per cell.
    resolveFields();

    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The order is rebuilt before endResetModel so that views reading rows after the reset see the
    // new fields and sort; a sort column that still resolves to a field is kept.
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        resolveFields();
        buildOrder();
        m_totalsRows = -1;
        endResetModel();
        emit totalsChanged();
    });
    // Announced before the source's rows change, so that views see the count grow only
    // between the two signals.
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // Unsorted, view rows equal dataset rows, so the same range is announced;
                // rowCount() still gives the count before the insert, so first equal to it means
                // an append.
                if (m_order.empty() && m_sortColumn < 0) {
                    // Rows added below every row in view leave the totals above them as they
                    // are: they are carried on over the new rows at the next use.
                    if (first < rowCount())
                        m_totalsRows = -1;
                    beginInsertRows({}, first, last);
                } else {
                    // A row begun in a sorted view, and rows arriving while the dataset reads
                    // on, stay at its end until the next sort.
                    const int end = int(m_order.size());
                    beginInsertRows({}, end, end + last - first);
                }
            });
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                if (!(m_order.empty() && m_sortColumn < 0)) {
                    // m_inverse has one entry per dataset row present before the insert, so first
                    // at or past its size means the rows were added at the dataset's end.
                    const bool appended = size_t(first) >= m_inverse.size();
                    // Inserted in the middle, every dataset index at or after first moves down by
                    // the number of new rows: order [2,0,1] with one row inserted at 1 becomes
                    // [3,0,2], then [3,0,2,1].
                    if (!appended)
                        for (int &row : m_order)
                            if (row >= first)
                                row += last - first + 1;
                    const int end = int(m_order.size());
                    for (int row = first; row <= last; ++row)
                        m_order.push_back(row);
                    // An append needs inverse entries only for the new view rows; otherwise any
                    // dataset index may have shifted, so the inverse is rebuilt whole.
                    if (appended) {
                        m_inverse.resize(m_order.size());
                        for (int view = end; view < int(m_order.size()); ++view)
                            m_inverse[size_t(m_order[size_t(view)])] = view;
                    } else {
                        m_inverse.assign(m_order.size(), 0);
                        for (size_t view = 0; view < m_order.size(); ++view)
                            m_inverse[size_t(m_order[view])] = int(view);
                    }
                }
                endInsertRows();
                // Cached totals are not reset here: the rows they cover keep their view positions,
                // and ensureTotals extends them over the new rows at the end.
                emit totalsChanged();
            });
    // A sort made while the rows were arriving covered the rows read then; the rest joined at
    // the end. Once every row is in, the view is sorted again, once.
    connect(&source.dataset(), &Dataset::fetchFinished, this, [this] {
        if (m_sortColumn >= 0)
            sort(m_sortColumn, m_sortOrder);
    });
    connect(&source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                // Unsorted, the removed view rows are the removed dataset rows, so the same range
                // is reported.
                if (m_order.empty() && m_sortColumn < 0) {
                    beginRemoveRows({}, first, last);
                    endRemoveRows();
                } else {
                    // Rows go from last to first: each removal renumbers only dataset rows above
                    // the removed one, so the inverse entries of rows still to remove stay valid.
                    // Each row is announced alone because sorted rows are scattered over the view.
                    for (int row = last; row >= first; --row) {
                        const int view = m_inverse.at(size_t(row));
                        beginRemoveRows({}, view, view);
                        m_order.erase(m_order.begin() + view);
                        for (int &other : m_order)
                            if (other > row)
                                --other;
                        m_inverse.assign(m_order.size(), 0);
                        for (size_t v = 0; v < m_order.size(); ++v)
                            m_inverse[size_t(m_order[v])] = int(v);
                        endRemoveRows();
                    }
                }
                // Removal changes which rows the totals cover, so they are recounted from the
                // start.
                invalidate();
            });
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    // Dataset rows with no view row are skipped; the whole row is refreshed, as
                    // colorOf receives the dataset and row and may read any field.
                    const int view = viewRow(row);
                    if (view >= 0)
                        emit dataChanged(index(view, 0), index(view, columnCount() - 1));
                }
                // An edit may change sums and every balance below it, so the cache is dropped.
                invalidate();
            });
}

Dataset &GridModel::dataset() const
{
    return m_source->dataset();
}

void GridModel::resolveFields()
{
    const Dataset &data = dataset();
    // A dataset with fields resolves even when not open; an empty name gives -1, which is how a
    // running balance column gets no field of its own.
    const bool open = data.isOpen() || data.fieldCount() > 0;
    auto find = [&](const QString &name) {
        return open && !name.isEmpty() ? data.fieldIndex(name) : -1;
    };
    // The three vectors are refilled in column order, so index i of each belongs to m_columns[i].
    m_fields.clear();
    m_plus.clear();
    m_minus.clear();
    for (const GridColumn &column : m_columns) {
        m_fields.push_back(find(column.field));
        m_plus.push_back(find(column.balancePlus));
        m_minus.push_back(find(column.balanceMinus));
    }
}

int GridModel::fieldColumn(int column) const
{
    return column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
}

int GridModel::datasetRow(int viewRow) const
{
    if (viewRow < 0)
        return -1;
    // Unsorted, a view row is its dataset row, bounded by the record count.
    if (m_order.empty())
        return viewRow < dataset().recordCount() ? viewRow : -1;
    return size_t(viewRow) < m_order.size() ? m_order[size_t(viewRow)] : -1;
}

int GridModel::viewRow(int datasetRow) const
{
    if (datasetRow < 0)
        return -1;
    if (m_inverse.empty())
        return m_order.empty() && datasetRow < dataset().recordCount() ? datasetRow : -1;
    return size_t(datasetRow) < m_inverse.size() ? m_inverse[size_t(datasetRow)] : -1;
}

void GridModel::invalidate()
{
    m_totalsRows = -1;
    emit totalsChanged();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // A sort may move every view row, so it is announced as a reset.
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    buildOrder();
    m_totalsRows = -1;
    endResetModel();
    emit totalsChanged();
}

void GridModel::clearSort()
{
    // Column -1 resolves to no field, so buildOrder leaves m_order empty and the view returns to
    // dataset order.
    sort(-1);
}

void GridModel::buildOrder()
{
    m_order.clear();
    m_inverse.clear();
    const int field = fieldColumn(m_sortColumn);
    const Dataset &data = dataset();
    const int rows = data.recordCount();
    // A column without a dataset field cannot sort, so the sort column is cleared; an empty
    // dataset keeps it with an empty index, which grows as rows arrive.
    if (field < 0 || rows == 0) {
        m_sortColumn = field < 0 ? -1 : m_sortColumn;
        return;
    }
    std::vector<double> keys(static_cast<size_t>(rows));
    if (data.kind(field) == ColumnStore::Kind::Text) {
        // Rank the distinct texts once by the Turkish collation, then sort the rows by rank.
        QHash<QString, int> ids;
        QStringList distinct;
        std::vector<int> rowIds(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            const QVariant value = data.value(row, field);
            // Null texts get id -1 and later key -1, below every rank, so they come first
            // ascending and last descending.
            if (value.isNull()) {
                rowIds[size_t(row)] = -1;
                continue;
            }
            const QString text = value.toString();
            auto found = ids.constFind(text);
            // Each distinct text gets the next id in first-seen order, and distinct[id] holds its
            // text.
            if (found == ids.constEnd()) {
                found = ids.insert(text, int(distinct.size()));
                distinct << text;
            }
            rowIds[size_t(row)] = *found;
        }
        QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Numeric mode compares digit runs by value, so "A2" ranks before "A10".
        collator.setNumericMode(true);
        std::vector<int> byText(size_t(distinct.size()));
        std::iota(byText.begin(), byText.end(), 0);
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(size_t(distinct.size()));
        // Sort keys are made once per distinct text, so the collation cost does not grow with the
        // rows sharing a text.
        for (const QString &text : distinct)
            sortKeys.push_back(collator.sortKey(text));
        std::stable_sort(byText.begin(), byText.end(), [&](int a, int b) {
            return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
        });
        // Rows "b", "a", null, "b" give ids b→0 and a→1; byText sorts to [1,0], so rank a=0, b=1
        // and the row keys are 1, 0, -1, 1.
        std::vector<int> rank(byText.size());
        for (size_t position = 0; position < byText.size(); ++position)
            rank[size_t(byText[position])] = int(position);
        for (int row = 0; row < rows; ++row)
            keys[size_t(row)] =
                rowIds[size_t(row)] < 0 ? -1.0 : double(rank[size_t(rowIds[size_t(row)])]);
    } else {
        for (int row = 0; row < rows; ++row) {
            const QVariant value = data.value(row, field);
            // Nulls get minus infinity, before every value in ascending order.
            double key = -std::numeric_limits<double>::infinity();
            if (!value.isNull()) {
                switch (value.typeId()) {
                case QMetaType::QDate:
                    key = double(value.toDate().toJulianDay());
                    break;
                case QMetaType::QTime:
                    key = value.toTime().msecsSinceStartOfDay();
                    break;
                case QMetaType::QDateTime:
                    key = double(value.toDateTime().toMSecsSinceEpoch());
                    break;
                default:
                    key = value.toDouble();
                }
            }
            keys[size_t(row)] = key;
        }
    }
    m_order.resize(size_t(rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    // Stable sorts keep dataset order among equal keys in both directions, because descending
    // compares with > rather than reversing: keys 1, 0, -1, 1 give [2,1,0,3] ascending and
    // [0,3,1,2] descending.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    m_inverse.resize(size_t(rows));
    for (int view = 0; view < rows; ++view)
        m_inverse[size_t(m_order[size_t(view)])] = view;
}

double GridModel::number(int datasetRow, int fieldColumn) const
{
    // A missing field counts as 0, so a balance with only balancePlus just adds that column.
    return fieldColumn < 0 ? 0.0 : dataset().number(datasetRow, fieldColumn);
}

// Carries the totals on from the rows they cover (none after a change) to every row in view.
void GridModel::ensureTotals() const
{
    const int rows = rowCount();
    if (m_totalsRows == rows)
        return;
    // From -1 the pass starts over with zeroed sums and empty balances; otherwise it continues at
    // the first uncovered view row from the values held in m_sums.
    const int start = std::max(m_totalsRows, 0);
    if (start == 0) {
        m_sums.assign(m_columns.size(), 0.0);
        m_balances.assign(m_columns.size(), {});
    }
    m_totalsRows = rows;
    for (size_t column = 0; column < m_columns.size(); ++column) {
        const GridColumn &declared = m_columns[column];
        if (declared.isRunningBalance()) {
            std::vector<double> &balance = m_balances[column];
            balance.resize(size_t(rows));
            // A running balance keeps its last value in m_sums, which is both its Sum footer and
            // the starting total for appended rows: covering 3 rows ending at 50, new rows with
            // plus/minus 10/4 and 0/20 give 56 and 36, and m_sums becomes 36.
            double total = m_sums[column];
            for (int view = start; view < rows; ++view) {
                const int row = datasetRow(view);
                total += number(row, m_plus[column]) - number(row, m_minus[column]);
                balance[size_t(view)] = total;
            }
            m_sums[column] = total;
        } else if (declared.footer == GridColumn::Footer::Sum && m_fields[column] >= 0) {
            // A sum does not depend on the order: dataset rows are read in their own order.
            double total = m_sums[column];
            for (int view = start; view < rows; ++view)
                total += number(datasetRow(view), m_fields[column]);
            m_sums[column] = total;
        }
    }
}

double GridModel::runningBalance(int viewRow, int column) const
{
    ensureTotals();
    // A column that is not a running balance has an empty vector and reads 0; at() throws for a
    // column index outside the vector.
    const std::vector<double> &balance = m_balances.at(size_t(column));
    return viewRow >= 0 && size_t(viewRow) < balance.size() ? balance[size_t(viewRow)] : 0.0;
}

QVariant GridModel::footerValue(int column) const
{
    const GridColumn &declared = m_columns.at(size_t(column));
    switch (declared.footer) {
    case GridColumn::Footer::None:
        return {};
    case GridColumn::Footer::Count:
        // Count is the number of view rows, not of dataset rows.
        return rowCount();
    case GridColumn::Footer::Sum:
        ensureTotals();
        return m_sums[size_t(column)];
    }
    return {};
}

QString GridModel::footerText(int column) const
{
    const GridColumn &declared = m_columns.at(size_t(column));
    if (declared.footer == GridColumn::Footer::None)
        return {};
    QString pattern = declared.footerPattern;
    if (pattern.isEmpty())
        pattern = declared.footer == GridColumn::Footer::Count ? QStringLiteral(",0")
                                                               : QStringLiteral(",0.00");
    return DisplayFormat(pattern).format(footerValue(column));
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows, which keeps the model flat.
    if (parent.isValid() || !m_source)
        return 0;
    return m_order.empty() ? dataset().recordCount() : int(m_order.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const size_t column = size_t(index.column());
    const GridColumn &declared = m_columns[column];
    // Running balances come from the cache, not from a field: EditRole gives the raw number and
    // DisplayRole the formatted text; other roles fall through with an empty value.
    if (declared.isRunningBalance() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const double balance = runningBalance(index.row(), index.column());
        return role == Qt::EditRole ? QVariant(balance)
                                    : QVariant(m_formats[column].format(balance));
    }
    const int row = datasetRow(index.row());
    // colorOf decides the text colour when it returns a valid colour; otherwise cellData gives the
    // column's fixed colour.
    if (role == Qt::ForegroundRole && declared.colorOf && row >= 0) {
        const QColor colour = declared.colorOf(dataset(), row);
        if (colour.isValid())
            return colour;
    }
    // Rows outside the dataset and columns without a field give an empty value, which cellData
    // still formats.
    const QVariant value =
        row >= 0 && m_fields[column] >= 0 ? dataset().value(row, m_fields[column]) : QVariant();
    return cellData(declared, m_formats[column], value, role);
}

QVariant GridModel::cellData(const GridColumn &declared, const DisplayFormat &format,
                             const QVariant &value, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        // A check box column shows no text; its value appears only through CheckStateRole.
        return declared.checkBox ? QVariant() : QVariant(format.format(value));
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (!declared.checkBox)
            return {};
        return CheckValue::state(declared.checkStorage, value);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(declared.alignment | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return declared.color.isValid() ? QVariant(declared.color) : QVariant();
    case Qt::DecorationRole:
        return declared.icon.isNull() ? QVariant() : QVariant(declared.icon);
    default:
        return {};
    }
}

QWidget *GridModel::createEditor(const GridColumn &column, QWidget *parent)
{
    // The column's own factory comes first, then a CheckEdit for check columns; null leaves the
    // editor to the caller.
    if (column.editor)
        return column.editor(parent);
    if (column.checkBox)
        return new CheckEdit(column.checkStorage, parent);
    return nullptr;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections past the declared columns get the base class behaviour.
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_editable)
        return flags;
    const GridColumn &declared = m_columns[size_t(index.column())];
    // A cell is editable only when the model allows editing, the column is neither read-only nor a
    // running balance, it has a dataset field and the dataset accepts writes.
    if (!declared.readOnly && !declared.isRunningBalance() &&
        m_fields[size_t(index.column())] >= 0 && dataset().isWritable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Rechecking flags limits writes to the cells a view may edit.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = datasetRow(index.row());
    // The view row is mapped to its dataset row, and the write goes through the source at that row
    // and the column's dataset field.
    return m_source->setData(m_source->index(row, m_fields[size_t(index.column())]), value, role);
}
