/*
 * Implements the delegate of the editable grids. An editor comes from the factory, or by the
 * stored value's type, and is loaded through its user property. A value goes back only when the
 * editor's "acceptable" property allows it and `differs` finds a change. A refusal is shown by
 * `refuse`, which sets `m_refusing` while the warning is up so that `eventFilter` keeps the editor
 * open. Enter and Tab commit, close and emit `moveRequested` instead of letting the view move.
 * `closeEditorOf` performs the same commit for buttons that run from code.
 */
#include "EditorDelegate.h"

#include "Editors.h"
#include "Messages.h"
#include "TextMetrics.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>

EditorDelegate::EditorDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QWidget *EditorDelegate::editorFor(const QVariant &value, QWidget *parent)
{
    // A timestamp gets a DateEdit, whose `setValue` keeps only the date part. Any other type, an
    // invalid variant included, gets a plain line edit.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return new DateEdit(parent);
    case QMetaType::QTime:
        return new TimeEdit(parent);
    case QMetaType::Double:
    case QMetaType::Float:
        return new AmountEdit(parent);
    default:
        return new QLineEdit(parent);
    }
}

std::optional<QVariant> EditorDelegate::editorValue(const QWidget *editor)
{
    // An editor with no "acceptable" property gives an invalid variant and counts as acceptable;
    // only an explicit false refuses.
    const QVariant acceptable = editor->property("acceptable");
    if (acceptable.isValid() && !acceptable.toBool())
        return std::nullopt;
    const QMetaProperty user = editor->metaObject()->userProperty();
    // An editor without a user property hands back a null value.
    QVariant value = user.isValid() ? user.read(editor) : QVariant();
    // An emptied text box stores nothing rather than an empty text.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant();
    return value;
}

QString EditorDelegate::refusal(const QWidget *editor)
{
    const QVariant acceptable = editor->property("acceptable");
    // Same rule as `editorValue`: only an explicit false gives a refusal.
    if (!acceptable.isValid() || acceptable.toBool())
        return {};
    const QString why = editor->property("refusal").toString();
    // A general sentence for an editor that refuses but has no "refusal" property of its own.
    return why.isEmpty() ? QStringLiteral("Yazılan değer bu alana uygun değil.") : why;
}

bool EditorDelegate::refuse(QWidget *editor)
{
    const QString why = refusal(editor);
    if (why.isEmpty())
        return false;
    // The warning takes the focus from the editor; that focus change must not close it.
    QPointer<QWidget> guarded(editor);
    // While the warning is up, `eventFilter` swallows this editor's FocusOut and Hide, so the view
    // neither commits nor closes it.
    m_refusing = editor;
    Messages::warning(editor->window(), why);
    m_refusing = nullptr;
    // The QPointer is null if the editor was destroyed while the warning was shown; only a
    // surviving editor gets the focus back.
    if (guarded) {
        guarded->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(guarded.data()))
            line->selectAll();
    }
    return true;
}

bool EditorDelegate::closeEditorOf(QAbstractItemView *view, const QModelIndex &index, bool commit)
{
    // With no editor open there is nothing to commit, so the caller may go on.
    QWidget *editor = view && index.isValid() ? view->indexWidget(index) : nullptr;
    if (!editor)
        return true;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    if (commit) {
        // Only an EditorDelegate is asked for a refusal; any other delegate commits directly.
        if (auto *editing = qobject_cast<EditorDelegate *>(delegate);
            editing && editing->refuse(editor))
            return false;
        // commitData makes the view call the delegate's `setModelData`, which still skips
        // unchanged values.
        emit delegate->commitData(editor);
    }
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool EditorDelegate::differs(const QVariant &value, const QVariant &stored)
{
    // A null on either side is a change only when exactly one side is empty, an empty text
    // counting as empty. A null over "" gives true != true, so false; a null over 5 gives true !=
    // false, so true.
    if (value.isNull() || stored.isNull())
        return value.isNull() != (stored.isNull() || (stored.typeId() == QMetaType::QString &&
                                                      stored.toString().isEmpty()));
    // Numbers compare as numbers, so a stored integer 1234 and an edited 1234.0 count as equal.
    if (value.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Double)
        return value.toDouble() != stored.toDouble();
    return value.toString() != stored.toString();
}

QSize EditorDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), TextMetrics::editorHeight(option.font)));
    return size;
}

QWidget *EditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const
{
    // The factory may return nullptr to fall back to the type-based editor.
    QWidget *editor = m_factory ? m_factory(parent, index) : nullptr;
    if (!editor)
        editor = editorFor(index.data(Qt::EditRole), parent);
    // An opaque editor hides the cell text painted beneath it.
    editor->setAutoFillBackground(true);
    return editor;
}

void EditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QMetaProperty user = editor->metaObject()->userProperty();
    const QVariant value = index.data(Qt::EditRole);
    // A null value reaches a text property as an empty string, so the box shows empty.
    if (user.isValid())
        user.write(editor, user.typeId() == QMetaType::QString && value.isNull()
                               ? QVariant(QString())
                               : value);
    // Selecting everything lets the first key typed replace the old value.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

void EditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    const std::optional<QVariant> value = editorValue(editor);
    if (!value) {
        // The focus left for another cell or control: the stored value stays, and the warning
        // comes once the editor is gone, so that it takes no focus from a closing editor.
        const QString why = refusal(editor) + QStringLiteral(" Önceki değer korundu.");
        QWidget *window = editor->window();
        // Posted with zero delay, the warning runs after the current focus change finishes; with
        // the window as context it is dropped if the window is gone.
        QTimer::singleShot(0, window, [window, why] { Messages::warning(window, why); });
        return;
    }
    // Skipping an equal value means a cell merely passed through never touches the row.
    if (differs(*value, index.data(Qt::EditRole)))
        model->setData(index, *value, Qt::EditRole);
}

void EditorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // A check box editor covers the whole cell, the box the cell paints included, so that one
    // box shows; Qt would place it beside that box, where the text of a cell goes.
    if (qobject_cast<QCheckBox *>(editor)) {
        editor->setGeometry(option.rect);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool EditorDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Runs before the base filter, which would otherwise commit or close on focus loss.
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && editor == m_refusing &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        return true;
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // With a combo's list open, Enter and Tab belong to the list's own selection.
        const bool popupOpen = qobject_cast<QComboBox *>(editor) &&
                               qobject_cast<QComboBox *>(editor)->view()->isVisible();
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (popupOpen)
                break;
            // A refused editor stays open on its text and the key is consumed.
            if (refuse(editor))
                return true;
            // Commits before closing; NoHint keeps the view from moving by itself, and the signal
            // asks the owner to move instead. Shift+Tab or Backtab moves backward.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit moveRequested(
                key->key() == Qt::Key_Backtab ||
                (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)));
            return true;
        default:
            break;
        }
    }
    // Other events, Escape and ordinary focus loss among them, keep Qt's handling.
    return QStyledItemDelegate::eventFilter(object, event);
}
