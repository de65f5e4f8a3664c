#pragma once

#include "GridColumn.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <vector>

class DataSource;
class Dataset;
class GridModel;
class QScrollBar;
class QTableView;

// The program's list grid over a Ds_: columns declared in code (GridColumn) in three bands, a
// fixed left and a fixed right band around a middle band that scrolls sideways; one vertical
// scroll bar and one row selection for all three. Under the rows a footer shows the sums and
// counts of the rows in view. Above them a filter row ("Arama ve filtreleme için
// tıklayınız.") takes a condition per column, typed into the column's cell or set from code;
// the conditions form the dataset's row filter, so that every reader of the dataset (reports,
// exports, navigation) sees the rows the grid shows. Chosen columns offer the values present
// in a drop-down of their header. A header click sorts the view (an index of rows, never the
// dataset). Running-balance columns sum the rows above in the view's order.
//
// Read-only with whole-row selection by default; setEditable(true) gives in-place editing: the
// editor is always open on the focused cell, Enter and Tab go to the next cell (the last cell
// of a row goes on to the first of the next), and an edited row is posted when it is left.
// Rows come and go only through the window's buttons.
//
// Built on three QTableViews sharing one model and one selection model; rows have one height,
// cells are painted, never widgets, so a million rows scroll as smoothly as ten.
class BandedGrid : public QWidget
{
    Q_OBJECT

public:
    enum class DateFilter
    {
        Today,
        Tomorrow,
        ThisWeek,
        ThisMonth,
        NextMonth
    };

    explicit BandedGrid(QWidget *parent = nullptr);
    ~BandedGrid() override;

    // Shows the source through the columns. The source must outlive the grid.
    void setDataSource(DataSource &source, std::vector<GridColumn> columns);
    DataSource *dataSource() const;
    Dataset *dataset() const;
    GridModel *model() const;

    // Index of the first column showing `field` (or captioned `field`), -1 when none.
    int columnOf(const QString &field) const;
    int columnCount() const;
    const GridColumn &column(int column) const;

    // Appearance.
    void setEvenRowColor(const QColor &color);
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    void setFooterVisible(bool visible);
    void setHeaderBold(bool bold);
    // Middle columns share the width of the grid instead of keeping their own.
    void setStretchColumns(bool stretch);
    // Columns as wide as their caption and their widest value (measured on rows spread over a
    // long list), following every reset of the data; the grid's width left over goes to
    // `spareColumn`, or is shared among the middle columns when it is -1, so that no
    // horizontal scroll bar shows while everything fits. No column of a fixed band takes more
    // than a third of the grid, none of the middle band more than its view. Overrides the
    // declared widths and setStretchColumns; the user may still drag a column wider until the
    // next fit.
    void setColumnsFitContent(bool fit, int spareColumn = -1);
    bool columnsFitContent() const;
    // While columns fit their content: the width the grid needs to show every column whole
    // without a horizontal scroll bar, for a window that can grow to its list. 0 otherwise.
    int contentWidth() const;
    void setSortingEnabled(bool enabled);
    void setEditable(bool editable);
    bool isEditable() const;

    // Filter row. A typed condition: texts contain it without regard to case (Turkish İ/i and
    // I/ı), numbers and dates equal it. Every change is applied at once.
    void setFilterText(int column, const QString &text);
    void setDateFilter(int column, DateFilter filter);
    // Rows whose value equals `value` exactly (what a header drop-down sets).
    void setValueFilter(int column, const QVariant &value);
    void clearFilter(int column);
    void clearFilters();
    bool hasFilter() const;
    // The text the filter cell of a column shows ("" without a condition).
    QString filterText(int column) const;
    // "Today" of the date conditions; the current date unless set (tests).
    void setReferenceDate(const QDate &date);
    // Distinct values of a column among the stored rows, as its header drop-down lists them.
    QVariantList distinctValues(int column) const;

    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();

    // Reading what the grid shows, by view row.
    int rowCount() const;
    QString cellText(int viewRow, int column) const;
    QString footerText(int column) const;
    int currentViewRow() const;
    void setCurrentViewRow(int viewRow, int column = -1);
    // The view of one band (for tests and for the export of what is shown).
    QTableView *view(GridColumn::Band band) const;
    QTableView *viewOf(int column) const;
    QScrollBar *verticalScrollBar() const;
    QScrollBar *horizontalScrollBar() const;
    // Opens the editor of the focused cell (editable grids); windows call it after adding a row.
    void editCurrentCell(int column = -1);
    // Closes the editor open on the focused cell, putting its value into the dataset first when
    // `commit` is set: a window's OK button calls it before it reads the rows, since a click
    // from code takes no focus from the editor. False when the editor's text cannot be stored:
    // its refusal was shown and the editor stays open.
    bool closeOpenEditor(bool commit);

signals:
    // Dataset rows, not view rows.
    void rowClicked(int datasetRow);
    void rowDoubleClicked(int datasetRow);
    void currentRowChanged(int datasetRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Private;
    friend class GridHeader;
    friend class FilterPrompt;
    friend class FooterBar;
    std::unique_ptr<Private> d;
};
