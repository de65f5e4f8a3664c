#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
#include <functional>
#include <optional>

// The item delegate of the editable grids. Editors come from a factory per index (dates,
// times, amounts, masks, look-ups; a line edit when it gives none); a value goes back to the
// model only when the editor calls it acceptable and it differs from the stored one, so that
// passing through a cell leaves the row untouched. Enter and Tab (Shift+Tab back) commit and
// ask the view to move on instead of Qt's own move inside one view.
//
// Typed text an editor cannot store (a date 31.02.2023, an amount 1.2.3) is refused with the
// editor's own sentence in a warning: on Enter or Tab the editor stays open on its text, to be
// corrected; when the focus leaves it by other means the cell keeps its stored value and the
// warning says so. Nothing unreadable ever reaches the row.
class EditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(QWidget *parent, const QModelIndex &index)>;

    explicit EditorDelegate(QObject *parent = nullptr);
    void setFactory(Factory factory) { m_factory = std::move(factory); }

    // The default editor for a stored value of this type.
    static QWidget *editorFor(const QVariant &value, QWidget *parent);
    // Reads an editor's value; nothing when its input cannot be stored.
    static std::optional<QVariant> editorValue(const QWidget *editor);
    // Why an editor's typed text cannot be stored; empty when it can.
    static QString refusal(const QWidget *editor);
    // Shows `editor`'s refusal, if it has one, over its window and returns true; the editor
    // keeps its text and, once the warning is closed, the focus.
    bool refuse(QWidget *editor);
    // Closes the editor open on `index` of `view`, putting its value into the model first when
    // `commit` is set: what a window's OK and cancel buttons do before they post or cancel,
    // since a click from code takes no focus from the editor. False when the editor's text
    // cannot be stored: its refusal was shown and the editor stays open on it.
    static bool closeEditorOf(QAbstractItemView *view, const QModelIndex &index, bool commit);
    // Whether writing `value` over `stored` changes anything.
    static bool differs(const QVariant &value, const QVariant &stored);

    // Rows that follow their delegate's size (a tree's) are high enough for an editor.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void moveRequested(bool backward);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Factory m_factory;
    QWidget *m_refusing = nullptr; // the editor whose refusal is being shown
};
