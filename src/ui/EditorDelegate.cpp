#include "EditorDelegate.h"

#include "Editors.h"
#include "TextMetrics.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QToolTip>

EditorDelegate::EditorDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QWidget *EditorDelegate::editorFor(const QVariant &value, QWidget *parent)
{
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
    const QVariant acceptable = editor->property("acceptable");
    if (acceptable.isValid() && !acceptable.toBool())
        return std::nullopt;
    const QMetaProperty user = editor->metaObject()->userProperty();
    QVariant value = user.isValid() ? user.read(editor) : QVariant();
    // An emptied text box stores nothing rather than an empty text.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant();
    return value;
}

bool EditorDelegate::differs(const QVariant &value, const QVariant &stored)
{
    if (value.isNull() || stored.isNull())
        return value.isNull() != (stored.isNull() || (stored.typeId() == QMetaType::QString &&
                                                      stored.toString().isEmpty()));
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
    QWidget *editor = m_factory ? m_factory(parent, index) : nullptr;
    if (!editor)
        editor = editorFor(index.data(Qt::EditRole), parent);
    editor->setAutoFillBackground(true);
    return editor;
}

void EditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QMetaProperty user = editor->metaObject()->userProperty();
    const QVariant value = index.data(Qt::EditRole);
    if (user.isValid())
        user.write(editor, user.typeId() == QMetaType::QString && value.isNull()
                               ? QVariant(QString())
                               : value);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

void EditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    const std::optional<QVariant> value = editorValue(editor);
    if (!value) {
        // The stored value stays; say why the typed one was not taken.
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())),
                           QStringLiteral("Geçersiz değer; kayıttaki değer korundu."), editor);
        return;
    }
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
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool popupOpen = qobject_cast<QComboBox *>(editor) &&
                               qobject_cast<QComboBox *>(editor)->view()->isVisible();
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (popupOpen)
                break;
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
    return QStyledItemDelegate::eventFilter(object, event);
}
