#pragma once

#include "reports/engine/Template.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QUndoStack;
class TFrm_DataModule_Rapor;

namespace Reports::Designer {

// The place of an element in the template: child indices from the root.
using NodePath = QList<int>;

inline constexpr double pixelsPerMillimetre = 96.0 / 25.4;

bool isBandTag(const QString &tag);
bool isDataBandTag(const QString &tag);
bool isObjectTag(const QString &tag);
// The Turkish caption of a band kind ("Ana Veri", "Sayfa Altı").
QString bandCaption(const QString &tag);
// Band tags in the order the designer offers them.
const QStringList &bandTags();

// The template a designer window edits: the element tree, the file it came from, and every
// change as one undo step. A step keeps a copy of the smallest element that holds the change
// (an object, a band, a page) before and after, so undo and redo restore it exactly and
// unknown elements and attributes pass through untouched.
class DesignDocument : public QObject
{
    Q_OBJECT

public:
    explicit DesignDocument(QObject *parent = nullptr);
    ~DesignDocument() override;

    // Replaces the template and forgets the undo history.
    void setTemplate(const ReportTemplate &reportTemplate, const QString &fileName);
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString fileName() const { return m_fileName; }
    QUndoStack *undoStack() const { return m_undo; }
    bool isModified() const;

    // Null for a path that leads nowhere.
    const TemplateNode *node(const NodePath &path) const;
    QList<NodePath> pages() const;
    // The bands of a page in the order they print: by Top, then as written.
    QList<NodePath> bands(const NodePath &page) const;
    QList<NodePath> objects(const NodePath &band) const;
    // The band or page holding `path`.
    static NodePath parentOf(const NodePath &path) { return path.mid(0, path.size() - 1); }
    static NodePath commonAncestor(const QList<NodePath> &paths);

    // One undo step: `change` edits the element at `scope`. Consecutive steps with the same
    // non-empty merge key become one (typing in a box, pressing an arrow key again).
    void edit(const QString &caption, const NodePath &scope,
              const std::function<void(TemplateNode &)> &change, const QString &mergeKey = {});
    void setAttribute(const QList<NodePath> &paths, const QString &name, const QString &value,
                      const QString &caption, bool merge = true);

    // A name no element of the template has yet: prefix followed by the lowest free number.
    QString uniqueName(const QString &prefix) const;

    // Writes atomically; throws ReportError. Saving under a new name makes it the file.
    void save(const QString &fileName);

signals:
    void changed();

private:
    friend class SnapshotCommand;
    TemplateNode *mutableNode(const NodePath &path);
    void replace(const NodePath &path, const TemplateNode &node);

    ReportTemplate m_template;
    QString m_fileName;
    QUndoStack *m_undo;
};

// What the data tree offers: the data sets with their fields, and the variables.
struct DesignerData
{
    QList<std::pair<QString, QStringList>> dataSets;
    QStringList variables;

    // The report module's data sets (fields from the linked data source when there is one,
    // and every field the templates of `templateFolder` and `reportTemplate` read from them),
    // the template's own variables, the module's and the system values.
    static DesignerData collect(const ReportTemplate &reportTemplate, const QString &templateFolder,
                                const TFrm_DataModule_Rapor *module);
};

// The result of checking a memo text or an expression with the engine's parser.
struct ExpressionCheck
{
    bool ok = true;
    int position = -1; // 0-based index into the checked text
    QString message;
};

// Checks every [expression] of a memo text; `bracketed` false checks the whole text as one
// expression (a band's condition, a bar code's data).
ExpressionCheck checkExpression(const QString &text, bool bracketed = true);

} // namespace Reports::Designer
