#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

class BandedGrid;
class BandedTree;
class Dataset;
class QWidget;
class VerticalGrid;

// The save, cancel and close flow of a window that edits the rows of one dataset inside its
// connection's one transaction, the same in every entry and reference window:
//
//   begin()    a new row, its key drawn from the generator and its preset columns filled,
//              stored at once (uncommitted), so that the user fills in a stored row;
//   change()   the current row, or an information box when there is none;
//   remove()   the current row after a question, or a box when there is none; stored, not
//              committed, until the next save or cancel on the connection;
//   confirm()  the form's open editor gives up its value, the required fields are checked in
//              their order (a plain box names the first empty one and nothing is stored), then
//              the window's own check of its rows, the window's own last step runs, the edit is
//              posted, the transaction committed (retaining) and the rows read again;
//   cancel()   the open editor's value is dropped, the edit cancelled, the transaction rolled
//              back (retaining), which also removes the rows begun, and the rows read again;
//   close()    when the dataset is being edited, or a row begun here is still uncommitted, asks
//              "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?" ("Onay"): Evet posts and
//              commits, Hayır cancels and rolls back, without the required checks; either way
//              the rows are read again. A begun row left behind would otherwise be stored, empty,
//              by the next commit on the connection, whoever makes it.
//
// Messages carry the texts of the window that uses it. Database errors pass through to the
// window's action guard: the step that failed and the ones after it do not happen, the window
// stays as it was, and what was stored before stays in the transaction.
class RecordEditing : public QObject
{
    Q_OBJECT

public:
    struct Required
    {
        QString field;
        QString message; // shown in a plain box when the field is empty
    };
    // What remove() shows when there is no row: the box kind and its text.
    enum class NothingBox
    {
        Information, // "Bilgi"
        Warning,     // "Uyarı"
    };

    // `window` is the parent of every message box. The dataset must outlive the helper.
    RecordEditing(Dataset &rows, QWidget *window);

    Dataset &rows() const { return m_rows; }
    // The form whose open editor gives up its value before a check or a save: the vertical
    // grid of an entry window, or the grid or tree a reference window edits in place.
    void setForm(VerticalGrid *form);
    void setForm(BandedGrid *grid);
    void setForm(BandedTree *tree);
    void setRequired(std::vector<Required> fields) { m_required = std::move(fields); }
    // The window's own check of its rows, after the required fields (a name every row needs, a
    // name no two rows may share): false when it refused, having told the user why; then
    // nothing is stored and the window stays editing.
    void setCheck(std::function<bool()> check) { m_check = std::move(check); }
    // Runs after every commit (confirm, and Evet on close), before the rows are read again.
    void setAfterCommit(std::function<void()> afterCommit)
    {
        m_afterCommit = std::move(afterCommit);
    }

    // Between begin() or change() and the confirm(), cancel() or close() that ends it.
    bool isEditing() const { return m_editing; }
    // Whether the row being edited is the one begin() made: a window that does more for a new
    // row than for a changed one (the companies window makes its database) asks this, not the
    // button last pressed, which may have failed or been followed by another.
    bool isNewRow() const;
    // Whether the dataset holds an edit not yet posted.
    bool hasPendingEdit() const;

    // `presets` are the columns the new row is stored with besides its key (the card a
    // supplementary card hangs under).
    void begin(const QVariantMap &presets = {});
    // False, after the information box, when there is no row to change.
    bool change(const QString &nothingToChange);
    // False when there was nothing to delete or the question was answered Hayır.
    bool remove(NothingBox nothingBox, const QString &nothingToDelete,
                const QString &questionCaption, const QString &question);
    // `beforeStore` is the window's own last step before the post (the companies window makes
    // the company's database there); it runs after the required checks. False when a required
    // field was empty, the window's check refused, or the open editor's text could not be
    // stored: nothing was stored and the window stays editing.
    bool confirm(const std::function<void()> &beforeStore = {});
    void cancel();
    // False when the open editor's text could not be stored: the window stays open.
    bool close();

signals:
    // Editing began (a window enables its form and its OK and cancel buttons) or ended.
    void editingChanged(bool editing);

private:
    QString keyField() const;
    bool closeOpenEditor(bool keepValue);
    void commit();
    void rollback();
    void reread();
    void setEditing(bool editing);

    Dataset &m_rows;
    QPointer<QWidget> m_window;
    // Closes the form's open editor, keeping its value or not; the form is a child of the same
    // window.
    std::function<bool(bool keepValue)> m_closeEditor;
    std::vector<Required> m_required;
    std::function<bool()> m_check;
    std::function<void()> m_afterCommit;
    bool m_editing = false;
    QVariant m_newKey; // the key begin() drew, until the edit ends
};
