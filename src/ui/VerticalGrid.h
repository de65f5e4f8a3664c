#pragma once

#include "CheckValue.h"

#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dataset;

// One labelled row of a vertical grid.
struct VerticalRow
{
    enum class Kind
    {
        Value,     // a caption and the value of a field, edited in place
        Title,     // a caption across the grid ("Hareket Tipi : ALIŞVERİŞ")
        Separator, // an empty band between groups of rows
        Category,  // a caption heading the rows below it
    };
    Kind kind = Kind::Value;
    QString caption{};
    QString field{};
    QString pattern{}; // display pattern while the row is not being edited
    // What the row shows for its stored value while it is not being edited, instead of the
    // pattern's format: a look-up's name for the ID it stores.
    std::function<QString(const QVariant &stored)> shown{};
    // The row's editor; one by the stored value's type when empty.
    std::function<QWidget *(QWidget *parent)> editor{};
    // A check box instead of the value, storing "True"/"False" or 1/0; it shows in the cell at
    // all times and a click on it or Space toggles it. No editor opens.
    std::optional<CheckStorage> check{};
    // The value is shown, never edited: no editor opens and Enter and Tab pass over the row.
    bool readOnly = false;
};

// The entry windows' form: labelled rows bound to the current row of a dataset, a caption
// column of a given width and the values in blue beside it. Title, separator and category
// rows lie on the tooltip background and never take the focus, nor do read-only rows. The
// editor of the focused row is always open (a check row has its box instead); Enter and Tab
// go to the next row that takes input (Shift+Tab back; Tab on the last row leaves the grid).
// Values go into the dataset as they are left, putting it in edit state; posting and
// committing is the window's OK. Rows can be shown and hidden (by entry kind); the grid's
// height follows its visible rows, so a window laid out around it with a fixed-size
// constraint follows too. Rows are as high as the font's accented capitals and the editors
// need. No scroll bars, no headers.
class VerticalGrid : public QTableView
{
    Q_OBJECT

public:
    explicit VerticalGrid(QWidget *parent = nullptr);
    ~VerticalGrid() override;

    void setRows(Dataset &dataset, std::vector<VerticalRow> rows);
    int rowCountDeclared() const;
    const VerticalRow &row(int row) const;
    int rowOf(const QString &field) const;

    // The caption column's designed width; it grows where a caption needs more at the font.
    void setCaptionWidth(int pixels);
    void setRowCaption(int row, const QString &caption);
    void setRowVisible(int row, bool visible);
    bool isRowVisible(int row) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Focuses a value row and opens its editor.
    void focusRow(int row);
    // Closes the editor open on the focused row, putting its value into the dataset first when
    // `commit` is set: a window's OK and cancel buttons call it before they post or cancel.
    // False when the editor's text cannot be stored: the refusal was shown, the editor stays
    // open on its text and the window's OK must stop.
    bool closeOpenEditor(bool commit);
    int focusedRow() const;
    // What a value row shows.
    QString text(int row) const;
    // What the box of a check row shows.
    Qt::CheckState checkState(int row) const;
    // The height the visible rows need, in pixels.
    int contentHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void contentHeightChanged(int pixels);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Model;
    bool takesInput(int row) const;
    int nextInputRow(int from, int step) const;
    void move(bool backward);
    void openEditorLater();
    void updateRowHeight();
    void updateHeight();
    void updateCaptionWidth();

    Model *m_model = nullptr;
    bool m_readOnly = false;
    bool m_editorPending = false;
    int m_captionWidth = 87;
};
