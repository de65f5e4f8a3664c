/*
 * Shows the report module's data sets with their fields, and the variables, as a tree, and turns a
 * chosen field or variable into a bound text expression. Each draggable item stores its data set
 * and name in two item roles. A double click, findItem, and the drag payload read only those
 * roles. The payload has the format that DesignCanvas accepts on a drop. setData rebuilds the
 * whole tree, so item pointers kept from before it no longer apply afterwards.
 */
#include "DataTree.h"

#include "DesignCanvas.h"

#include <QMimeData>

namespace Reports::Designer {

namespace {

// A field item carries both roles. A variable carries only nameRole. Group headers and the "(alan
// bilinmiyor)" placeholder carry neither, and the methods below use an empty name to skip them.
constexpr int dataSetRole = Qt::UserRole;
constexpr int nameRole = Qt::UserRole + 1;

} // namespace

DataTree::DataTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setToolTip(QStringLiteral("Bir alanı ya da değişkeni sayfadaki bir banda sürükleyin: ona "
                              "bağlı bir metin eklenir."));
    // Headers and the placeholder have no name and do nothing. A field gives, for example,
    // [Fr_Rapor."TUTAR"], and a variable with no data set gives [TUTAR]. This is the same text
    // that mimeData puts on a drag.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString name = item->data(0, nameRole).toString();
        if (name.isEmpty())
            return;
        const QString dataSet = item->data(0, dataSetRole).toString();
        emit activated(dataSet.isEmpty() ? QStringLiteral("[%1]").arg(name)
                                         : QStringLiteral("[%1.\"%2\"]").arg(dataSet, name));
    });
}

void DataTree::setData(const DesignerData &data)
{
    // Every call starts from an empty tree, so pointers from findItem or earlier calls stop being
    // valid.
    clear();
    auto *dataSets = new QTreeWidgetItem(this, {QStringLiteral("Veri kümeleri")});
    dataSets->setFlags(Qt::ItemIsEnabled);
    for (const auto &[name, fields] : data.dataSets) {
        auto *dataSet = new QTreeWidgetItem(dataSets, {name});
        dataSet->setFlags(Qt::ItemIsEnabled);
        // A data set with no known fields gets one item with no flags and no roles, so it cannot
        // be selected, dragged or activated.
        if (fields.isEmpty()) {
            auto *none = new QTreeWidgetItem(dataSet, {QStringLiteral("(alan bilinmiyor)")});
            none->setFlags(Qt::NoItemFlags);
        }
        for (const QString &field : fields) {
            auto *item = new QTreeWidgetItem(dataSet, {field});
            item->setData(0, dataSetRole, name);
            item->setData(0, nameRole, field);
            item->setToolTip(0, QStringLiteral("%1.\"%2\"").arg(name, field));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    auto *variables = new QTreeWidgetItem(this, {QStringLiteral("Değişkenler")});
    variables->setFlags(Qt::ItemIsEnabled);
    for (const QString &name : data.variables) {
        auto *item = new QTreeWidgetItem(variables, {name});
        item->setData(0, nameRole, name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    dataSets->setExpanded(true);
    variables->setExpanded(true);
}

QTreeWidgetItem *DataTree::findItem(const QString &dataSet, const QString &name) const
{
    // Walks the whole tree depth first and returns the first match. A variable matches only with
    // an empty dataSet, because its unset dataSetRole reads as an empty string.
    QTreeWidgetItemIterator it(const_cast<DataTree *>(this));
    for (; *it; ++it)
        if ((*it)->data(0, nameRole).toString() == name &&
            (*it)->data(0, dataSetRole).toString() == dataSet)
            return *it;
    return nullptr;
}

QStringList DataTree::mimeTypes() const
{
    // Only the canvas's field type is offered, so drops elsewhere that expect other formats ignore
    // these drags.
    return {DesignCanvas::fieldMimeType()};
}

QMimeData *DataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item counts, which fits the single selection mode. Header items have no name
    // and yield no data, so no drag carries them.
    if (items.isEmpty() || items.first()->data(0, nameRole).toString().isEmpty())
        return nullptr;
    const QTreeWidgetItem *item = items.first();
    auto *mime = new QMimeData;
    const QString dataSet = item->data(0, dataSetRole).toString();
    const QString name = item->data(0, nameRole).toString();
    // The payload is "dataSet\nname", for example "Fr_Rapor\nTUTAR", or "\nTUTAR" for a variable.
    // DesignCanvas::dropEvent splits it on the newline and expects exactly two parts.
    mime->setData(DesignCanvas::fieldMimeType(), (dataSet + QLatin1Char('\n') + name).toUtf8());
    mime->setText(dataSet.isEmpty() ? QStringLiteral("[%1]").arg(name)
                                    : QStringLiteral("[%1.\"%2\"]").arg(dataSet, name));
    return mime;
}

} // namespace Reports::Designer
