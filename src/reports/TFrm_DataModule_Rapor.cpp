#include "TFrm_DataModule_Rapor.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/fb/Error.h"
#include "reports/engine/Report.h"

TFrm_DataModule_Rapor::TFrm_DataModule_Rapor(QObject *parent)
    : QObject(parent)
{
}

const QStringList &TFrm_DataModule_Rapor::dataSetNames()
{
    static const QStringList names{QStringLiteral("Fr_Rapor"),      QStringLiteral("Fr_Rapor_Ust"),
                                   QStringLiteral("Fr_Rapor_Alt"),  QStringLiteral("Fr_Rapor_Ozet"),
                                   QStringLiteral("Fr_Kart"),       QStringLiteral("Fr_Firma")};
    return names;
}

void TFrm_DataModule_Rapor::link(const QString &name, DataSource *source)
{
    if (!dataSetNames().contains(name))
        throw fb::Error(QStringLiteral("Rapor modülünde %1 adında bir veri kümesi yok.").arg(name));
    m_links[name] = source;
}

DataSource *TFrm_DataModule_Rapor::linked(const QString &name) const
{
    const auto found = m_links.find(name);
    return found == m_links.end() ? nullptr : found->second.data();
}

void TFrm_DataModule_Rapor::registerWith(Reports::Report &report)
{
    for (const QString &name : dataSetNames()) {
        DataSource *source = linked(name);
        if (!source) {
            report.setDataSet(name, &m_empty);
            continue;
        }
        Dataset *dataset = &source->dataset();
        report.setDataSet(name, source, [dataset](int row) { dataset->setCurrentRow(row); });
    }
}
