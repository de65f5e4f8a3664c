#pragma once

#include "DesignDocument.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;

namespace Reports::Designer {

// The property inspector: the properties of the selected objects, the band or the page as
// editors built for the kind of element. Every edit is applied at once as an undo step of the
// document (typing in a box merges into one step); with several objects selected the first
// one's values are shown and an edit changes them all.
class PropertyInspector : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyInspector(DesignDocument *document, QWidget *parent = nullptr);
    ~PropertyInspector() override;

    void setTargets(const QList<NodePath> &paths);
    const QList<NodePath> &targets() const { return m_targets; }
    // The data set names offered by the data set boxes.
    void setDataSetNames(const QStringList &names) { m_dataSets = names; }
    // Opens the expression editor for a text; returns the new text or nothing when cancelled.
    void setExpressionEditor(std::function<std::optional<QString>(const QString &)> editor)
    {
        m_expressionEditor = std::move(editor);
    }

private:
    struct Editor;
    void rebuild();
    void refresh();
    void apply(const QString &attribute, const QString &value, const QString &caption);
    void addEditors(const TemplateNode &node);

    DesignDocument *m_document;
    QList<NodePath> m_targets;
    QStringList m_dataSets;
    std::function<std::optional<QString>(const QString &)> m_expressionEditor;
    QLabel *m_title;
    QWidget *m_body = nullptr;
    QFormLayout *m_form = nullptr;
    std::vector<std::unique_ptr<Editor>> m_editors;
};

} // namespace Reports::Designer
