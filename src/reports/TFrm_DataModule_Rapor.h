#pragma once

#include "data/Dataset.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <map>
#include <optional>

class DataSource;
class QWidget;
struct ReportJob;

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
    // A report of the report menu: links its data sets, loads its template and shows it in
    // the preview modally while it is prepared; its queries are closed when the preview
    // closes, also when the preparation fails.
    void run(const ReportJob &job, QWidget *parent);
    // Links the job's data sets and loads its template, ready to prepare: for a report
    // written to a file without a window.
    void load(const ReportJob &job);

    // The report kind of the filter window (1 card statement, 2 general movements, 3 general
    // totals); set by the menu items, kept between uses.
    void setReportKind(int kind) { m_reportKind = kind; }
    int reportKind() const { return m_reportKind; }

    // Opens the designer on a template file over `parent`; true when it was saved. Set by
    // the program; the preview's "Düzenle" shows only when it is set.
    void setDesigner(Reports::ReportPreview::Designer designer)
    {
        m_designer = std::move(designer);
    }
    const Reports::ReportPreview::Designer &designer() const { return m_designer; }

    Reports::Report &engine() { return m_engine; }

private:
    // Loads Rapor/<fileName> and hands it the links and the variables.
    void loadTemplate(const QString &fileName);

    std::map<QString, QPointer<DataSource>> m_links;
    QStandardItemModel m_empty;
    Reports::Report m_engine;
    QPointer<Dataset> m_cards;
    bool m_filterActive = false;
    int m_reportKind = 1;
    Reports::ReportPreview::Designer m_designer;
    QVariant m_from;
    QVariant m_to;
};
