#pragma once

#include "DisplayFormat.h"
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <vector>

class DataSource;
class Dataset;

// The model a banded grid shows: one row per row the dataset's readers see (its row filter
// already applied), in the view's own order, and one column per declared column. Sorting
// orders an index of dataset rows, never the dataset. Footer values and running balances are
// computed in one linear pass on first use after a change, never per paint; rows that arrive
// at the end of the view while the dataset reads on only carry them on over the new rows.
// A sort made while rows arrive orders the rows read so far, the later ones join at the end,
// and the whole view is sorted again once the last row is in.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    GridModel(DataSource &source, std::vector<GridColumn> columns, QObject *parent = nullptr);

    DataSource &source() const { return *m_source; }
    Dataset &dataset() const;
    const std::vector<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(size_t(column)); }
    // The dataset's column of a grid column, -1 when it has none.
    int fieldColumn(int column) const;
    void setEditable(bool editable) { m_editable = editable; }

    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void clearSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    double runningBalance(int viewRow, int column) const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // What a cell of a declared column shows for a stored value (shared with the editable tree).
    static QVariant cellData(const GridColumn &column, const DisplayFormat &format,
                             const QVariant &value, int role);
    // The in-place editor of a declared column: its own factory's, a check box for a check
    // column, or null for the delegate's editor by the value's type.
    static QWidget *createEditor(const GridColumn &column, QWidget *parent);
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // Footer values or running balances may have changed.
    void totalsChanged();

private:
    void resolveFields();
    void invalidate();
    void buildOrder();
    void ensureTotals() const;
    double number(int datasetRow, int fieldColumn) const;

    DataSource *m_source; // Not owned.
    std::vector<GridColumn> m_columns;
    std::vector<DisplayFormat> m_formats;
    std::vector<int> m_fields; // dataset column per grid column
    std::vector<int> m_plus;   // running balance: dataset column added
    std::vector<int> m_minus;  // running balance: dataset column subtracted
    bool m_editable = false;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order;   // view row -> dataset row; empty while unsorted
    std::vector<int> m_inverse; // dataset row -> view row; empty while unsorted

    mutable int m_totalsRows = -1; // view rows the totals cover; -1 after a change
    mutable std::vector<std::vector<double>> m_balances; // per grid column, per view row
    mutable std::vector<double> m_sums;                  // per grid column
};
