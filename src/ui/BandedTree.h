#pragma once

#include "DataTree.h"
#include "GridColumn.h"

#include <QWidget>
#include <array>

class QItemSelectionModel;
class QScrollBar;

// The editable tree of the card definitions window: the nodes of a DataTree (each row under the
// row whose key equals its parent field, siblings in key order, all expanded) with columns
// declared in code as for a BandedGrid, in a fixed left band (which holds the tree lines), a
// middle band that scrolls sideways and a fixed right band. Three QTreeViews share one model,
// one selection and one vertical bar.
//
// Every cell is edited in place: the editor of the focused cell is always open, Enter and Tab
// go to the next editable cell across the bands and from the last cell of a node to the first
// of the next node in display order (Shift+Tab back); an edited row is posted when the focus
// leaves it. Insert and Delete do nothing. The focused node and the dataset's current row
// follow each other.
class BandedTree : public QWidget
{
    Q_OBJECT

public:
    explicit BandedTree(QWidget *parent = nullptr);
    ~BandedTree() override;

    // `fields` gives the key and the parent field. The source must outlive the tree.
    void setDataSource(DataSource &source, const DataTree::Fields &fields,
                       std::vector<GridColumn> columns);
    DataTreeModel *treeModel() const { return m_model; }

    int columnOf(const QString &field) const;
    QModelIndex indexOfRow(int datasetRow, int column = 0) const;
    int datasetRow(const QModelIndex &index) const;
    QModelIndex currentIndex() const;
    // Focuses a cell of a dataset row and opens its editor (windows call it after adding a row).
    void editCell(int datasetRow, int column);
    void editCurrentCell(int column = -1);
    // Closes the editor open on the focused cell, putting its value into the dataset first when
    // `commit` is set: the window's OK and cancel buttons call it before they post or cancel.
    // False when the open editor's text cannot be stored (its refusal was shown).
    bool closeOpenEditor(bool commit);

    QTreeView *view(GridColumn::Band band) const { return m_views[size_t(band)]; }
    QTreeView *viewOf(int column) const;
    QScrollBar *horizontalScrollBar() const { return m_horizontal; }
    void expandAll();
    void collapseAll();

signals:
    void focusedRowChanged(int datasetRow);

private:
    void followDataset(int datasetRow);
    void openEditorLater();
    void moveEditor(bool backward);
    void updateBandWidths();
    std::vector<int> editableOrder() const;

    std::array<QTreeView *, 3> m_views{};
    QScrollBar *m_vertical = nullptr;
    QScrollBar *m_horizontal = nullptr;
    DataTreeModel *m_model = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    DataSource *m_source = nullptr; // Not owned.
    bool m_syncing = false;
    bool m_editorPending = false;
};
