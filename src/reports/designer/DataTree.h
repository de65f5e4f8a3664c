#pragma once

#include "DesignDocument.h"

#include <QTreeWidget>

namespace Reports::Designer {

// The data tree: the report module's data sets with their fields and the variables. A field
// or variable dragged onto a band becomes a text bound to it; a double click hands its
// expression to `activated`.
class DataTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DataTree(QWidget *parent = nullptr);
    void setData(const DesignerData &data);
    // The item of a field ("Fr_Rapor", "ALAN") or of a variable (empty data set).
    QTreeWidgetItem *findItem(const QString &dataSet, const QString &name) const;

    // What a drag of these items carries (public so that a drop can be built without a drag).
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

signals:
    void activated(const QString &expression);

protected:
    QStringList mimeTypes() const override;
};

} // namespace Reports::Designer
