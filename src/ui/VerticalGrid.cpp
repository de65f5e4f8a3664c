/*
 * Shows one dataset row as a two-column form. An inner table model maps each declared row to a
 * caption cell and a value cell, reads values from the dataset's current row and writes edits back
 * through setValue. The view hides its headers, spans non-value rows across both columns, and
 * steers the current index so that only visible, editable value rows in column 1 hold it. Focus
 * changes, Tab, Enter and clicks all go through move or setCurrentIndex, and each landing calls
 * openEditorLater, which opens the editor on a later event-loop turn. Row height comes from the
 * font's text and editor heights, and the widget's fixed height is recomputed whenever rows,
 * visibility or the font change.
 */
#include "VerticalGrid.h"

#include "DisplayFormat.h"
#include "EditorDelegate.h"
#include "TextMetrics.h"
#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

// Column 0 holds the captions, column 1 the values of the dataset's current row.
class VerticalGrid::Model : public QAbstractTableModel
{
public:
    // One DisplayFormat is built per row from its pattern, in the same order, so m_formats[i]
    // formats row i's value.
    Model(Dataset &dataset, std::vector<VerticalRow> rows, QObject *parent)
        : QAbstractTableModel(parent)
        , m_dataset(&dataset)
        , m_rows(std::move(rows))
    {
        for (const VerticalRow &row : m_rows)
            m_formats.emplace_back(row.pattern);
        // Only the value column is repainted, because captions do not depend on the dataset row.
        // An empty row list has no cells to refresh.
        auto refresh = [this] {
            if (!m_rows.empty())
                emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, 1));
        };
        connect(&dataset, &Dataset::currentRowChanged, this, refresh);
        connect(&dataset, &Dataset::reset, this, refresh);
        // A change to any dataset row other than the current one does not alter what the grid
        // shows.
        connect(&dataset, &Dataset::rowChanged, this, [this, refresh](int row) {
            if (row == m_dataset->currentRow())
                refresh();
        });
    }

    Dataset &dataset() const { return *m_dataset; }
    const VerticalRow &row(int row) const { return m_rows.at(size_t(row)); }
    // Both cells of the row are refreshed, because a non-value row's caption spans the value
    // column as well.
    void setCaption(int row, const QString &caption)
    {
        m_rows.at(size_t(row)).caption = caption;
        emit dataChanged(index(row, 0), index(row, 1));
    }
    // Mirrored from VerticalGrid::setReadOnly. While it is set, flags grants no editable or
    // checkable cell.
    bool readOnly = false;

    // Returns the raw field value of the dataset's current row for a value row. It returns an
    // invalid QVariant for other row kinds, a closed dataset, no current row, or a field name the
    // dataset does not know (fieldIndex below zero).
    QVariant stored(int row) const
    {
        const VerticalRow &declared = m_rows.at(size_t(row));
        if (declared.kind != VerticalRow::Kind::Value || !m_dataset->isOpen() ||
            m_dataset->currentRow() < 0)
            return {};
        const int field = m_dataset->fieldIndex(declared.field);
        return field < 0 ? QVariant() : m_dataset->value(m_dataset->currentRow(), field);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    // The display text in column 1 comes from the row's shown function when one is set, otherwise
    // from its pattern's DisplayFormat. Check rows show no text, only their CheckStateRole state.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const VerticalRow &declared = m_rows.at(size_t(index.row()));
        const bool plain = declared.kind != VerticalRow::Kind::Value;
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return declared.caption;
            if (plain || declared.check)
                return {};
            if (declared.shown)
                return declared.shown(stored(index.row()));
            return m_formats[size_t(index.row())].format(stored(index.row()));
        case Qt::EditRole:
            // Editors receive the raw stored value, not the formatted display text.
            return index.column() == 1 ? stored(index.row()) : QVariant(declared.caption);
        case Qt::CheckStateRole:
            if (index.column() != 1 || plain || !declared.check)
                return {};
            return CheckValue::state(*declared.check, stored(index.row()));
        case Qt::ForegroundRole:
            // Rows that take no input are drawn in the normal text colour, not greyed.
            if (plain)
                return QPalette().text();
            return index.column() == 1 ? QVariant(QColor(Qt::blue)) : QVariant();
        case Qt::BackgroundRole:
            // Title, separator and category rows are painted on the palette's tooltip base colour.
            if (plain)
                return QPalette().toolTipBase();
            return {};
        case Qt::FontRole:
            if (declared.kind == VerticalRow::Kind::Title ||
                declared.kind == VerticalRow::Kind::Category) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

    // Non-value rows are inert, and caption cells and read-only rows are only enabled. A value
    // cell becomes editable (or checkable, for a check row) only while the grid is not read-only
    // and the dataset is open with a current row, so nothing is written without a row.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const VerticalRow &declared = m_rows.at(size_t(index.row()));
        if (declared.kind != VerticalRow::Kind::Value)
            return Qt::NoItemFlags;
        // A read-only row is drawn as the others are but never selected nor edited.
        if (index.column() == 0 || declared.readOnly)
            return Qt::ItemIsEnabled;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!readOnly && m_dataset->isOpen() && m_dataset->currentRow() >= 0)
            flags |= declared.check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.column() != 1)
            return false;
        const VerticalRow &declared = m_rows.at(size_t(index.row()));
        QVariant stored = value;
        // For a check toggle the passed value is ignored. The new value is CheckValue::toggled of
        // what is stored now, so a repeated proposal of the same state still flips it.
        if (role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable))
            // A click or Space toggles what is stored, whatever state the delegate proposes.
            stored = CheckValue::toggled(*declared.check, this->stored(index.row()));
        else if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        // The first write on a browsing dataset puts it into edit state; later writes find it
        // already editing.
        if (m_dataset->state() == Dataset::State::Browse)
            m_dataset->edit();
        m_dataset->setValue(declared.field, stored);
        return true;
    }

private:
    Dataset *m_dataset; // Not owned.
    std::vector<VerticalRow> m_rows;
    std::vector<DisplayFormat> m_formats;
};

// Rows are fixed at the default section size that updateRowHeight sets, and the value column
// stretches to the remaining width. Tab key navigation is switched off because event() moves on
// Tab itself.
VerticalGrid::VerticalGrid(QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    updateRowHeight();
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *delegate = new EditorDelegate(this);
    // The factory returns nullptr when the row declares no editor.
    delegate->setFactory([this](QWidget *parent, const QModelIndex &index) -> QWidget * {
        const VerticalRow &declared = m_model->row(index.row());
        return declared.editor ? declared.editor(parent) : nullptr;
    });
    // Move requests from the delegate go through the same row-skipping move as the grid's own
    // keys.
    connect(delegate, &EditorDelegate::moveRequested, this,
            [this](bool backward) { move(backward); });
    setItemDelegate(delegate);
}

VerticalGrid::~VerticalGrid() = default;

// The new model is installed before the old one is deleted, so the view never refers to a freed
// model. Spans are cleared and set again because the new list may place non-value rows elsewhere,
// and caption width and height follow the new rows.
void VerticalGrid::setRows(Dataset &dataset, std::vector<VerticalRow> rows)
{
    QAbstractItemModel *old = model();
    m_model = new Model(dataset, std::move(rows), this);
    m_model->readOnly = m_readOnly;
    setModel(m_model);
    delete old;
    clearSpans();
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->row(row).kind != VerticalRow::Kind::Value)
            setSpan(row, 0, 1, 2);
    updateCaptionWidth();
    updateHeight();
}

int VerticalGrid::rowCountDeclared() const
{
    return m_model ? m_model->rowCount() : 0;
}

const VerticalRow &VerticalGrid::row(int row) const
{
    return m_model->row(row);
}

// Matches the field name without regard to case, and only among value rows; returns -1 when none
// matches.
int VerticalGrid::rowOf(const QString &field) const
{
    for (int row = 0; row < rowCountDeclared(); ++row)
        if (m_model->row(row).kind == VerticalRow::Kind::Value &&
            m_model->row(row).field.compare(field, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void VerticalGrid::setCaptionWidth(int pixels)
{
    m_captionWidth = pixels;
    updateCaptionWidth();
}

// Widens the column beyond the designed width when a value row's caption plus margins needs more.
// For example, with a focus margin of 2 and the grid shown, margins are 2*3+1+4 = 11, so a caption
// 90 pixels wide makes the column 101 instead of 87. Captions of non-value rows span both columns
// and are not measured.
void VerticalGrid::updateCaptionWidth()
{
    int width = m_captionWidth;
    // The caption's text and the cell's margins on both sides.
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
        (showGrid() ? 1 : 0) + 4;
    for (int row = 0; row < rowCountDeclared(); ++row)
        if (m_model->row(row).kind == VerticalRow::Kind::Value)
            width = std::max(width,
                             fontMetrics().horizontalAdvance(m_model->row(row).caption) + margins);
    horizontalHeader()->resizeSection(0, width);
}

void VerticalGrid::setRowCaption(int row, const QString &caption)
{
    m_model->setCaption(row, caption);
}

// Hiding the focused row first commits its open editor by pulling focus to the grid. The current
// index then moves to the next input row below, or failing that above. Hidden rows no longer count
// in contentHeight, so the height is updated last.
void VerticalGrid::setRowVisible(int row, bool visible)
{
    const bool wasFocused = !visible && focusedRow() == row;
    // Taking the focus back commits and closes the row's editor.
    if (wasFocused && state() == EditingState)
        setFocus();
    setRowHidden(row, !visible);
    if (wasFocused) {
        int next = nextInputRow(row, 1);
        if (next < 0)
            next = nextInputRow(row, -1);
        if (next >= 0)
            setCurrentIndex(m_model->index(next, 1));
    }
    updateHeight();
}

bool VerticalGrid::isRowVisible(int row) const
{
    return !isRowHidden(row);
}

// m_readOnly is kept so that a model created later by setRows gets the same flag.
void VerticalGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::AllEditTriggers);
}

// A row takes input when it is in range, visible, a value row and not declared read-only, and
// check rows count. Neither the grid's read-only flag nor the dataset state is checked here.
bool VerticalGrid::takesInput(int row) const
{
    return row >= 0 && row < rowCountDeclared() && !isRowHidden(row) &&
           m_model->row(row).kind == VerticalRow::Kind::Value && !m_model->row(row).readOnly;
}

// The walk starts at the row after from (step 1) or before it (step -1), so from = -1 with step 1
// finds the first input row. Returns -1 when no input row is left in that direction.
int VerticalGrid::nextInputRow(int from, int step) const
{
    for (int row = from + step; row >= 0 && row < rowCountDeclared(); row += step)
        if (takesInput(row))
            return row;
    return -1;
}

// Rows that take no input are ignored.
void VerticalGrid::focusRow(int row)
{
    if (!takesInput(row))
        return;
    setFocus();
    setCurrentIndex(m_model->index(row, 1));
    openEditorLater();
}

// The result comes from EditorDelegate for the current index and tells the window whether it may
// go on.
bool VerticalGrid::closeOpenEditor(bool commit)
{
    return EditorDelegate::closeEditorOf(this, currentIndex(), commit);
}

int VerticalGrid::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QString VerticalGrid::text(int row) const
{
    return m_model->data(m_model->index(row, 1), Qt::DisplayRole).toString();
}

Qt::CheckState VerticalGrid::checkState(int row) const
{
    return m_model->data(m_model->index(row, 1), Qt::CheckStateRole).value<Qt::CheckState>();
}

// Forward from the last input row hands focus to the window's next control. Backward from the
// first input row, or forward with no focused row, stays put and only schedules the editor again.
void VerticalGrid::move(bool backward)
{
    const int next = nextInputRow(focusedRow(), backward ? -1 : 1);
    if (next >= 0) {
        setCurrentIndex(m_model->index(next, 1));
        openEditorLater();
    } else if (!backward && focusedRow() >= 0) {
        // Tab and Enter on the last row leave the grid for the window's next control.
        focusNextChild();
    } else {
        openEditorLater();
    }
}

// Opening is deferred to a later event-loop turn and coalesced through m_editorPending, so several
// calls in one turn open a single editor once the current index and focus have settled.
void VerticalGrid::openEditorLater()
{
    if (m_readOnly || m_editorPending)
        return;
    m_editorPending = true;
    QTimer::singleShot(0, this, [this] {
        m_editorPending = false;
        // Enter on the last row may have passed the focus on meanwhile: the editor would take
        // it back.
        const QWidget *focused = window()->focusWidget();
        // Skipped when focus has moved to a widget outside the grid.
        if (focused && focused != this && !isAncestorOf(focused))
            return;
        const QModelIndex current = currentIndex();
        // Only an editable current cell on a visible row of a shown grid gets an editor. Check
        // rows are checkable, not editable, so they keep their box.
        if (current.isValid() && state() != EditingState && !isRowHidden(current.row()) &&
            (m_model->flags(current) & Qt::ItemIsEditable) && isVisible())
            edit(current);
    });
}

// The index is corrected before the base class sees it. setCurrentIndex re-enters this method with
// the corrected index, and only that call reaches the base class and openEditorLater.
void VerticalGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Rows that take no input (read-only rows) never keep the focus.
    if (current.isValid() && !takesInput(current.row())) {
        // Goes back to the previous row when it takes input, else to the first input row.
        const int back = takesInput(previous.row()) ? previous.row() : nextInputRow(-1, 1);
        if (back >= 0)
            setCurrentIndex(m_model->index(back, 1));
        return;
    }
    // The value column is the only one that takes the focus.
    if (current.isValid() && current.column() != 1) {
        setCurrentIndex(m_model->index(current.row(), 1));
        return;
    }
    QTableView::currentChanged(current, previous);
    openEditorLater();
}

// Up, Down, Previous and Next skip rows that take no input and always land in column 1. At either
// end the current index stays where it is; other cursor actions keep the table's behaviour.
QModelIndex VerticalGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int row = focusedRow();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: {
        const int next = nextInputRow(row, -1);
        return next >= 0 ? m_model->index(next, 1) : currentIndex();
    }
    case MoveDown:
    case MoveNext: {
        const int next = nextInputRow(row, 1);
        return next >= 0 ? m_model->index(next, 1) : currentIndex();
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

// Tab with Ctrl or Alt is left to the base class. Shift+Tab or Backtab moves back.
bool VerticalGrid::event(QEvent *event)
{
    // On a row without an editor (a check row) the grid itself has the keyboard: Tab moves
    // through the rows as it does from an editor instead of leaving the grid at once.
    if (event->type() == QEvent::KeyPress && !m_readOnly && takesInput(focusedRow())) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            move(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QTableView::event(event);
}

// Enter on an input row advances as Tab does, including leaving the grid from the last row.
void VerticalGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_readOnly &&
        takesInput(focusedRow())) {
        move(false);
        return;
    }
    QTableView::keyPressEvent(event);
}

void VerticalGrid::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere on a row that takes input focuses it, also a click right on the box of
    // a check row (which the delegate keeps for the toggle); a click on any other row (title,
    // separator, read-only) leaves the focus where it is.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // The press is consumed so the base class neither selects nor makes the inert row current,
    // while the grid itself still takes the focus.
    if (pressed.isValid() && !takesInput(pressed.row())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // Making the value cell current before the base class runs keeps the current index in column
    // 1, even for a click on the caption.
    if (pressed.isValid() && pressed.row() != focusedRow())
        setCurrentIndex(m_model->index(pressed.row(), 1));
    QTableView::mousePressEvent(event);
}

// A font change alters both the row height and the caption widths.
void VerticalGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        updateCaptionWidth();
    }
}

// When focus arrives while the current row takes no input (for example, with no current index
// yet), the first input row becomes current. Its editor is then scheduled.
void VerticalGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (!takesInput(focusedRow())) {
        const int first = nextInputRow(-1, 1);
        if (first >= 0)
            setCurrentIndex(m_model->index(first, 1));
    }
    openEditorLater();
}

// Sums the visible rows' heights plus the frame at top and bottom; headers are hidden and scroll
// bars are off, so nothing else takes room. For example, a frame of 1 and four visible rows of 24
// give 98.
int VerticalGrid::contentHeight() const
{
    int height = 2 * frameWidth();
    for (int row = 0; row < rowCountDeclared(); ++row)
        if (!isRowHidden(row))
            height += rowHeight(row);
    return height;
}

// Reporting the content height lets layouts give the grid exactly the room its rows need.
QSize VerticalGrid::sizeHint() const
{
    return QSize(QTableView::sizeHint().width(), contentHeight());
}

QSize VerticalGrid::minimumSizeHint() const
{
    return QSize(QTableView::minimumSizeHint().width(), contentHeight());
}

void VerticalGrid::updateRowHeight()
{
    // Captions and values, also the bold ones of title and category rows, keep the marks of
    // their capitals; the editor of the focused row gets its full height in the cell, which
    // is one pixel lower than the row (the grid line).
    QFont bold = font();
    bold.setBold(true);
    const int text = std::max(TextMetrics::lineHeight(font()), TextMetrics::lineHeight(bold));
    // For example, a text height of 18 and an editor height of 22 give max(24, 23) = 24 pixels per
    // row.
    verticalHeader()->setDefaultSectionSize(
        std::max(text + 6, TextMetrics::editorHeight(font()) + 1));
    updateHeight();
}

// Fixing the height stops layouts from stretching or squeezing the grid, and listeners learn the
// new height.
void VerticalGrid::updateHeight()
{
    const int height = contentHeight();
    setFixedHeight(height);
    updateGeometry();
    emit contentHeightChanged(height);
}
