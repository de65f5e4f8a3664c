#pragma once

#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>

#include <map>

class DataSource;

namespace Reports {
class Report;
}

// The report module: the six data set names templates read (Fr_Rapor, Fr_Rapor_Ust,
// Fr_Rapor_Alt, Fr_Rapor_Ozet, Fr_Kart, Fr_Firma), each a link to one of the company module's
// data sources, set just before a report runs. A link keeps its data source until it is set
// again; a name never linked (Fr_Firma) gives a template no rows.
class TFrm_DataModule_Rapor : public QObject
{
    Q_OBJECT

public:
    explicit TFrm_DataModule_Rapor(QObject *parent = nullptr);

    static const QStringList &dataSetNames();
    void link(const QString &name, DataSource *source);
    DataSource *linked(const QString &name) const;
    // Hands every name to the engine: the linked data source, whose dataset's current row
    // follows the engine so that its details follow too, or an empty model.
    void registerWith(Reports::Report &report);

private:
    std::map<QString, QPointer<DataSource>> m_links;
    QStandardItemModel m_empty;
};
