/*
 * Holds a report template's element tree for editing, addresses elements by NodePath (child
 * indices from the root), and turns every change into a QUndoStack step made of SnapshotCommand
 * objects that copy the edited subtree before and after. edit and setAttribute build a step, and
 * the stack's push runs its redo, which calls replace and emits changed, so listeners hear about
 * every edit, undo and redo alike. save marks the stack clean, and isModified compares against
 * that mark. DesignerData::collect gathers data sets, fields and variables for the data tree, and
 * checkExpression runs the engine's parser over the bracketed parts of a memo text.
 */
#include "DesignDocument.h"

#include "data/DataSource.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/engine/Expression.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

namespace Reports::Designer {

namespace {

// Pairs a band element tag with the Turkish caption the designer shows for it.
struct BandKind
{
    const char *tag;
    const char *caption;
};

// The order of this table is the order bandTags returns, and bandCaption searches it from the top.
const BandKind bandKinds[] = {
    {"TfrxReportTitle", "Rapor Başlığı"},  {"TfrxPageHeader", "Sayfa Başlığı"},
    {"TfrxColumnHeader", "Sütun Başlığı"}, {"TfrxHeader", "Başlık"},
    {"TfrxGroupHeader", "Grup Başlığı"},   {"TfrxMasterData", "Ana Veri"},
    {"TfrxDetailData", "Alt Veri"},        {"TfrxSubdetailData", "Alt Alt Veri"},
    {"TfrxGroupFooter", "Grup Altı"},      {"TfrxFooter", "Alt Bilgi"},
    {"TfrxColumnFooter", "Sütun Altı"},    {"TfrxReportSummary", "Rapor Özeti"},
    {"TfrxPageFooter", "Sayfa Altı"},      {"TfrxChild", "Ek Bant"},
};

} // namespace

const QStringList &bandTags()
{
    // Built once, on the first call, from the table above; later calls return the same list.
    static const QStringList tags = [] {
        QStringList list;
        for (const BandKind &kind : bandKinds)
            list << QString::fromLatin1(kind.tag);
        return list;
    }();
    return tags;
}

bool isBandTag(const QString &tag)
{
    return bandTags().contains(tag);
}

// Only these three band kinds are treated as data bands; the inspector gives them data set, filter
// and keep-together editors.
bool isDataBandTag(const QString &tag)
{
    return tag == QLatin1String("TfrxMasterData") || tag == QLatin1String("TfrxDetailData") ||
           tag == QLatin1String("TfrxSubdetailData");
}

// objects() lists only children whose tag is in this set, so any other child element of a band is
// kept in the tree but not offered as an object.
bool isObjectTag(const QString &tag)
{
    static const QSet<QString> tags{
        QStringLiteral("TfrxMemoView"),      QStringLiteral("TfrxSysMemoView"),
        QStringLiteral("TfrxDMPMemoView"),   QStringLiteral("TfrxRichView"),
        QStringLiteral("TfrxLineView"),      QStringLiteral("TfrxShapeView"),
        QStringLiteral("TfrxPictureView"),   QStringLiteral("TfrxBarCodeView"),
        QStringLiteral("TfrxBarcode2DView"), QStringLiteral("TfrxCrossView"),
        QStringLiteral("TfrxDBCrossView")};
    return tags.contains(tag);
}

QString bandCaption(const QString &tag)
{
    for (const BandKind &kind : bandKinds)
        if (tag == QLatin1String(kind.tag))
            return QString::fromUtf8(kind.caption);
    // An unknown tag is returned unchanged, so the caller still has something to show.
    return tag;
}

// One undo step: the element at a path before and after the change.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument *document, const QString &caption, NodePath path,
                    TemplateNode before, TemplateNode after, int mergeId)
        : QUndoCommand(caption)
        , m_document(document)
        , m_path(std::move(path))
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeId(mergeId)
    {}

    // Both directions replace the whole subtree at the path, so any attribute or child the change
    // did not touch comes back exactly as it was copied.
    void undo() override { m_document->replace(m_path, m_before); }
    void redo() override { m_document->replace(m_path, m_after); }
    // -1 tells QUndoStack never to merge; other ids come only from DesignDocument::edit, so a
    // command with a matching id is always a SnapshotCommand.
    int id() const override { return m_mergeId; }
    // Keeps its own before copy and takes the newer after copy, so typing "a" and then "ab" into
    // one box becomes one step from the old text to "ab". A step at a different path stays
    // separate.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const SnapshotCommand *>(other);
        if (next->m_path != m_path)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    DesignDocument *m_document;
    NodePath m_path;
    TemplateNode m_before;
    TemplateNode m_after;
    int m_mergeId;
};

// The stack is a child of the document, so Qt deletes it together with the document.
DesignDocument::DesignDocument(QObject *parent)
    : QObject(parent)
    , m_undo(new QUndoStack(this))
{
    m_template = ReportTemplate::blank();
}

DesignDocument::~DesignDocument() = default;

// Clearing the stack also resets its clean state, so a freshly loaded template reports isModified
// false.
void DesignDocument::setTemplate(const ReportTemplate &reportTemplate, const QString &fileName)
{
    m_template = reportTemplate;
    m_fileName = fileName;
    m_undo->clear();
    emit changed();
}

// Modified means the stack's current index differs from the one marked by save, or by clear in
// setTemplate; undoing back to the saved state makes this false again.
bool DesignDocument::isModified() const
{
    return !m_undo->isClean();
}

// Walks the indices from the root and gives up on the first one that is out of range; an empty
// path returns the root itself.
const TemplateNode *DesignDocument::node(const NodePath &path) const
{
    const TemplateNode *current = &m_template.root();
    for (const int index : path) {
        if (index < 0 || size_t(index) >= current->children.size())
            return nullptr;
        current = &current->children[size_t(index)];
    }
    return current;
}

TemplateNode *DesignDocument::mutableNode(const NodePath &path)
{
    return const_cast<TemplateNode *>(node(path));
}

// A path that no longer leads anywhere is ignored, but changed is still emitted.
void DesignDocument::replace(const NodePath &path, const TemplateNode &replacement)
{
    if (TemplateNode *target = mutableNode(path))
        *target = replacement;
    emit changed();
}

// Only direct children of the root tagged TfrxReportPage count as pages; each result is a
// one-element path.
QList<NodePath> DesignDocument::pages() const
{
    QList<NodePath> result;
    const auto &children = m_template.root().children;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].tag == QLatin1String("TfrxReportPage"))
            result << NodePath{int(i)};
    return result;
}

// Returns an empty list when the page path is invalid.
QList<NodePath> DesignDocument::bands(const NodePath &page) const
{
    QList<NodePath> result;
    const TemplateNode *pageNode = node(page);
    if (!pageNode)
        return result;
    for (size_t i = 0; i < pageNode->children.size(); ++i)
        if (isBandTag(pageNode->children[i].tag))
            result << (page + NodePath{int(i)});
    // stable_sort keeps file order among bands with equal Top: bands at Top 40, 0 and 40 come out
    // as the second, then the first, then the third.
    std::stable_sort(result.begin(), result.end(), [this](const NodePath &a, const NodePath &b) {
        return node(a)->number(QStringLiteral("Top")) < node(b)->number(QStringLiteral("Top"));
    });
    return result;
}

// Objects are returned in file order, with no sorting.
QList<NodePath> DesignDocument::objects(const NodePath &band) const
{
    QList<NodePath> result;
    const TemplateNode *bandNode = node(band);
    if (!bandNode)
        return result;
    for (size_t i = 0; i < bandNode->children.size(); ++i)
        if (isObjectTag(bandNode->children[i].tag))
            result << (band + NodePath{int(i)});
    return result;
}

// Keeps the longest prefix shared by every path: [1,2,3] and [1,2,5] give [1,2], [1,0] and [2]
// give the root [], and a single path is its own ancestor.
NodePath DesignDocument::commonAncestor(const QList<NodePath> &paths)
{
    if (paths.isEmpty())
        return {};
    NodePath common = paths.first();
    for (const NodePath &path : paths) {
        qsizetype length = 0;
        while (length < common.size() && length < path.size() && common[length] == path[length])
            ++length;
        common.resize(length);
    }
    return common;
}

// Edits a copy of the element at scope, so change never touches the live tree; an invalid scope
// pushes nothing.
void DesignDocument::edit(const QString &caption, const NodePath &scope,
                          const std::function<void(TemplateNode &)> &change,
                          const QString &mergeKey)
{
    const TemplateNode *target = node(scope);
    if (!target)
        return;
    TemplateNode after = *target;
    change(after);
    // Keys are turned into small ids for QUndoCommand; -1 never merges.
    static QHash<QString, int> ids;
    int mergeId = -1;
    if (!mergeKey.isEmpty()) {
        const auto found = ids.constFind(mergeKey);
        mergeId = found != ids.constEnd() ? *found : int(ids.size()) + 1;
        ids.insert(mergeKey, mergeId);
    }
    // QUndoStack::push runs the command's redo at once, and that is what puts after into the tree
    // and emits changed.
    m_undo->push(new SnapshotCommand(this, caption, scope, *target, std::move(after), mergeId));
}

// Sets one attribute on every path in a single step scoped to their common ancestor. For "Top" on
// [0,1,2] and [0,1,3], the scope is [0,1], the relative paths are [2] and [3], and the merge key
// is "Top,0,1,2,/,0,1,3,/". The key only repeats for the same attribute on the same selection.
void DesignDocument::setAttribute(const QList<NodePath> &paths, const QString &name,
                                  const QString &value, const QString &caption, bool merge)
{
    if (paths.isEmpty())
        return;
    const NodePath scope = commonAncestor(paths);
    QList<NodePath> relative;
    QStringList key{name};
    for (const NodePath &path : paths) {
        relative << path.mid(scope.size());
        for (const int index : path)
            key << QString::number(index);
        key << QStringLiteral("/");
    }
    edit(
        caption, scope,
        [&](TemplateNode &root) {
            for (const NodePath &path : relative) {
                // Indices are not checked here; every path must lead to an existing element of the
                // copied scope.
                TemplateNode *target = &root;
                for (const int index : path)
                    target = &target->children[size_t(index)];
                target->set(name, value);
            }
        },
        merge ? key.join(QLatin1Char(',')) : QString());
}

// Names are compared in lower case over the whole tree, so with Memo1 and memo2 present, the
// prefix "Memo" gives Memo3. The loop ends because the set of used names is finite.
QString DesignDocument::uniqueName(const QString &prefix) const
{
    QSet<QString> used;
    const std::function<void(const TemplateNode &)> collect = [&](const TemplateNode &node) {
        const QString name = node.value(QStringLiteral("Name"));
        if (!name.isEmpty())
            used.insert(name.toLower());
        for (const TemplateNode &child : node.children)
            collect(child);
    };
    collect(m_template.root());
    for (int number = 1;; ++number) {
        const QString candidate = prefix + QString::number(number);
        if (!used.contains(candidate.toLower()))
            return candidate;
    }
}

// If the template's save throws, the exception leaves before the file name and the clean mark
// change, so the document stays modified and keeps its old file.
void DesignDocument::save(const QString &fileName)
{
    m_template.save(fileName);
    m_fileName = fileName;
    m_undo->setClean();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Field references in a text: Name."FIELD" (with or without angle brackets around).
void collectFields(const TemplateNode &node, QHash<QString, QStringList> &fields)
{
    // The data set name may contain spaces and is trimmed and lower-cased as the key; the field
    // keeps its case. <Fr_Rapor."TUTAR"> adds TUTAR under "fr_rapor".
    static const QRegularExpression reference(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_ ]*)\\.\"([^\"]+)\""));
    for (const auto &[name, value] : node.attributes) {
        // Values without a double quote cannot hold a field reference and skip the regular
        // expression.
        if (!value.contains(QLatin1Char('"')))
            continue;
        auto matches = reference.globalMatch(value);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            QStringList &list = fields[match.captured(1).trimmed().toLower()];
            if (!list.contains(match.captured(2)))
                list << match.captured(2);
        }
    }
    // A DataSetName and DataField pair on the element counts as a read of that field too.
    const QString dataSet = node.value(QStringLiteral("DataSetName"));
    const QString field = node.value(QStringLiteral("DataField"));
    if (!dataSet.isEmpty() && !field.isEmpty()) {
        QStringList &list = fields[dataSet.toLower()];
        if (!list.contains(field))
            list << field;
    }
    for (const TemplateNode &child : node.children)
        collectFields(child, fields);
}

// Deduplicates case-insensitively and keeps the first spelling met, in tree order.
void collectDataSetNames(const TemplateNode &node, QStringList &names)
{
    const QString name = node.value(QStringLiteral("DataSetName"));
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
        names << name;
    for (const TemplateNode &child : node.children)
        collectDataSetNames(child, names);
}

} // namespace

// Field lists start from the linked source's column headers, get each referenced field not already
// present, and are then sorted. Data sets appear in order: the module's first, then names found
// only in the template.
DesignerData DesignerData::collect(const ReportTemplate &reportTemplate,
                                   const QString &templateFolder,
                                   const TFrm_DataModule_Rapor *module)
{
    QHash<QString, QStringList> fields;
    collectFields(reportTemplate.root(), fields);
    // Every *.fr3 in the folder contributes its field references, so fields used by other reports
    // are offered too.
    if (!templateFolder.isEmpty()) {
        const QDir folder(templateFolder);
        for (const QString &file : folder.entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
            try {
                collectFields(ReportTemplate::fromFile(folder.filePath(file)).root(), fields);
            } catch (const ReportError &) {
                // A broken template in the folder only adds no fields.
            }
        }
    }
    QStringList names = TFrm_DataModule_Rapor::dataSetNames();
    collectDataSetNames(reportTemplate.root(), names);

    DesignerData result;
    for (const QString &name : names) {
        QStringList list;
        // Without a module or a linked source, the list holds only the fields the templates read.
        if (module) {
            if (DataSource *source = module->linked(name))
                for (int column = 0; column < source->columnCount(); ++column)
                    list << source->headerData(column, Qt::Horizontal).toString();
        }
        for (const QString &field : fields.value(name.toLower()))
            if (!list.contains(field))
                list << field;
        std::sort(list.begin(), list.end());
        result.dataSets.append({name, list});
    }
    // The template's variables come first; the built-in names follow only when no variable of that
    // name exists, compared case-insensitively.
    for (const auto &[name, value] : reportTemplate.variables())
        result.variables << name;
    for (const char *name : {"Baslangic_Tarihi", "Bitis_Tarihi", "Hesap_Kesim", "Son_Odeme", "Date",
                             "Time", "Page#", "TotalPages#", "Line#"})
        if (!result.variables.contains(QLatin1String(name), Qt::CaseInsensitive))
            result.variables << QString::fromLatin1(name);
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Returns a default, ok result when the engine parses the text, and otherwise the error with its
// position within the whole checked text.
ExpressionCheck checkOne(const QString &expression, int offset)
{
    try {
        Expression::parse(expression);
        return {};
    } catch (const ReportError &error) {
        ExpressionCheck result;
        result.ok = false;
        result.message = error.message();
        // The error's column is 1-based. When it has none, a number is read from the message, and
        // if that fails too, position 0 is used.
        int position = error.column() > 0 ? error.column() - 1 : -1;
        if (position < 0) {
            static const QRegularExpression at(QStringLiteral("(\\d+)\\. karakterde"));
            const QRegularExpressionMatch match = at.match(error.message());
            position = match.hasMatch() ? match.captured(1).toInt() - 1 : 0;
        }
        // Clamped to the checked text, then shifted by offset: column 3 in an inner text starting
        // at offset 5 gives position 7.
        result.position = offset + std::clamp(position, 0, int(expression.size()));
        return result;
    }
}

} // namespace

// Unbracketed text is parsed whole. Otherwise each [ starts an expression, the first failing
// expression is returned, and text outside brackets is never checked.
ExpressionCheck checkExpression(const QString &text, bool bracketed)
{
    if (!bracketed)
        return checkOne(text, 0);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('[')) {
            ++i;
            continue;
        }
        // The brackets as the engine reads them.
        const qsizetype end = closingBracket(text, i);
        // An unclosed bracket is reported at the bracket itself.
        if (end < 0) {
            ExpressionCheck result;
            result.ok = false;
            result.position = int(i);
            result.message = QStringLiteral("\"[\" kapanmamış: metin olduğu gibi yazdırılır.");
            return result;
        }
        QString inner = text.mid(i + 1, end - i - 1);
        int offset = int(i + 1);
        // [<Data."FIELD">] reads the same as [Data."FIELD"].
        if (inner.startsWith(QLatin1Char('<')) && inner.endsWith(QLatin1Char('>')) &&
            !inner.mid(1).contains(QLatin1Char('<'))) {
            inner = inner.mid(1, inner.size() - 2);
            ++offset;
        }
        const ExpressionCheck result = checkOne(inner, offset);
        if (!result.ok)
            return result;
        // Scanning resumes after the closing bracket, so brackets inside an expression are not
        // checked a second time.
        i = end + 1;
    }
    return {};
}

} // namespace Reports::Designer
