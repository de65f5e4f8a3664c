#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

// The item delegate of the editable grids. Editors come from a factory per index (dates,
// times, amounts, masks, look-ups; a line edit when it gives none); a value goes back to the
// model only when the editor calls it acceptable and it differs from the stored one, so that
// passing through a cell leaves the row untouched. Enter and Tab (Shift+Tab back) commit and
// ask the view to move on instead of Qt's own move inside one view.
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
};
