#pragma once

#include "DisplayFormat.h"
#include "GridColumn.h"

#include <QTreeView>

class DataSource;
class DataTreeModel;

// A tree over a Ds_: each row is a node, hanging under the row whose key equals its parent
// field (a row with an empty or unknown parent is a top-level node); siblings are ordered by
// key. One visible column under a bold header shows a text field with a preview line of
// another field under it (the card number under the description). Typing searches the visible
// nodes incrementally (Turkish letters matched without regard to case). The focused node and
// the dataset's current row follow each other. A node's tooltip shows its text and preview
// whole. Read-only.
class DataTree : public QTreeView
{
    Q_OBJECT

public:
    struct Fields
    {
        QString key{};     // "ID"
        QString parent{};  // "EK_KART_ID"
        QString text{};    // "KART_ACIKLAMA"; none for a BandedTree
        QString preview{}; // "KART_NO"; none when empty
    };

    explicit DataTree(QWidget *parent = nullptr);
    ~DataTree() override;

    void setDataSource(DataSource &source, const Fields &fields, const QString &header);
    DataTreeModel *treeModel() const { return m_model; }

    // The node of a dataset row, and the row of a node.
    QModelIndex indexOfRow(int datasetRow) const;
    int datasetRow(const QModelIndex &index) const;

    void keyboardSearch(const QString &search) override;

signals:
    void focusedRowChanged(int datasetRow);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followDataset(int datasetRow);

    DataTreeModel *m_model = nullptr;
    DataSource *m_source = nullptr; // Not owned.
    QString m_search;
    qint64 m_lastKey = 0; // ms, when the search text was last extended
    bool m_syncing = false;
};

// The tree model of a DataTree (one column: text and preview) and of a BandedTree (declared
// columns, edited in place), rebuilt whenever the dataset's rows change.
class DataTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    DataTreeModel(DataSource &source, const DataTree::Fields &fields, const QString &header,
                  QObject *parent);
    // Columns as a banded grid declares them; the bands are the view's business.
    DataTreeModel(DataSource &source, const DataTree::Fields &fields,
                  std::vector<GridColumn> columns, QObject *parent);

    const std::vector<GridColumn> &columns() const { return m_columns; }
    DataSource &source() const { return *m_source; }

    QModelIndex indexOfRow(int datasetRow, int column = 0) const;
    int datasetRow(const QModelIndex &index) const;
    // Every node in display order (depth first), for searching.
    QModelIndexList nodesInOrder() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static constexpr int PreviewRole = Qt::UserRole + 1;

private:
    struct Node
    {
        int datasetRow;
        qint64 key;   // the row's key when the tree was built
        int parent;   // node index, -1 for a top-level node
        int position; // among its siblings
        std::vector<int> children;
    };
    void follow(DataSource &source);
    void rebuild();
    int fieldOf(int column) const;
    void collect(int node, QModelIndexList &out) const;

    DataSource *m_source; // Not owned.
    DataTree::Fields m_fields;
    QString m_header;
    std::vector<GridColumn> m_columns; // none: the single text column
    std::vector<DisplayFormat> m_formats;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
    std::vector<int> m_nodeOfRow; // dataset row -> node
};
