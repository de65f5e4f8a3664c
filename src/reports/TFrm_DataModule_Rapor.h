#pragma once

#include "data/Dataset.h"
#include "reports/engine/Report.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class DataSource;
class QWidget;

namespace Reports {
struct PreparedReport;
}

// The report module: one report engine, and the six data set names templates read (Fr_Rapor,
// Fr_Rapor_Ust, Fr_Rapor_Alt, Fr_Rapor_Ozet, Fr_Kart, Fr_Firma), each a link to one of the
// company module's data sources, set just before a report runs. A link keeps its data source
// until it is set again; a name never linked (Fr_Firma) gives a template no rows. While the
// report filter window is open (the filter-active flag) it answers the variables
// Baslangic_Tarihi, Bitis_Tarihi, Hesap_Kesim and Son_Odeme.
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

    // The card list whose current row is the selected card (Tbl_Kredi_Karti). Not owned.
    void setCardList(Dataset *cards) { m_cards = cards; }
    void setFilterActive(bool active) { m_filterActive = active; }
    bool isFilterActive() const { return m_filterActive; }
    // The "Başlangıç Tarihi" and "Bitiş Tarihi" of the report filter window.
    void setFilterDates(const QVariant &from, const QVariant &to);
    // The value of a variable the engine could not find, or nothing; names without regard to
    // case. `today` is the date the next-occurrence texts count from.
    std::optional<QVariant> variable(const QString &name, const QDate &today) const;

    // The template file of a report: Rapor/ beside the executable.
    static QString templatePath(const QString &fileName);
    // Loads the template (a missing file leaves the engine empty, without a message), hands
    // it the links and the variables, and prepares it.
    Reports::PreparedReport prepare(const QString &fileName);
    // Prepares the report, shows it in the preview modally and then runs `closeQueries`, which
    // closes the report's own query datasets.
    void run(const QString &fileName, QWidget *parent,
             const std::function<void()> &closeQueries = {});

    Reports::Report &engine() { return m_engine; }

private:
    std::map<QString, QPointer<DataSource>> m_links;
    QStandardItemModel m_empty;
    Reports::Report m_engine;
    QPointer<Dataset> m_cards;
    bool m_filterActive = false;
    QVariant m_from;
    QVariant m_to;
};
