/*
 * Keeps the table that maps template data set names to data sources, and connects it to the report
 * engine each time a template is loaded. load stores a job's links, then loadTemplate loads the
 * file, registers every name and installs the variable resolver. A link set after loading
 * therefore reaches the engine only at the next load. run wraps load and the modal preview so that
 * the job's queries are closed however it ends. variable answers the filter window's dates and the
 * next cut-off and due-day texts for the selected card.
 */
#include "TFrm_DataModule_Rapor.h"

#include "ReportMenu.h"
#include "calendar/StatementCalendar.h"
#include "data/CardDays.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/fb/Error.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"

#include <QCoreApplication>

TFrm_DataModule_Rapor::TFrm_DataModule_Rapor(QObject *parent)
    : QObject(parent)
{}

const QStringList &TFrm_DataModule_Rapor::dataSetNames()
{
    static const QStringList names{QStringLiteral("Fr_Rapor"),     QStringLiteral("Fr_Rapor_Ust"),
                                   QStringLiteral("Fr_Rapor_Alt"), QStringLiteral("Fr_Rapor_Ozet"),
                                   QStringLiteral("Fr_Kart"),      QStringLiteral("Fr_Firma")};
    return names;
}

void TFrm_DataModule_Rapor::link(const QString &name, DataSource *source)
{
    // A name outside the fixed list, such as "Fr_Foo", throws an fb::Error naming it.
    if (!dataSetNames().contains(name))
        throw fb::Error(QStringLiteral("Rapor modülünde %1 adında bir veri kümesi yok.").arg(name));
    // A later link for the same name replaces the earlier one.
    m_links[name] = source;
}

DataSource *TFrm_DataModule_Rapor::linked(const QString &name) const
{
    const auto found = m_links.find(name);
    // Null both for a name never linked and for a source that has been destroyed, since the
    // QPointer clears itself.
    return found == m_links.end() ? nullptr : found->second.data();
}

void TFrm_DataModule_Rapor::registerWith(Reports::Report &report)
{
    for (const QString &name : dataSetNames()) {
        DataSource *source = linked(name);
        if (!source) {
            // An unlinked name still gets a data set, the empty model, so a template that reads
            // Fr_Firma finds no rows rather than no data set.
            report.setDataSet(name, &m_empty);
            continue;
        }
        Dataset *dataset = &source->dataset();
        report.setDataSet(
            name, source, [dataset](int row) { dataset->setCurrentRow(row); },
            [dataset] { return dataset->currentRow(); });
    }
}

void TFrm_DataModule_Rapor::setFilterDates(const QVariant &from, const QVariant &to)
{
    m_from = from;
    m_to = to;
}

std::optional<QVariant> TFrm_DataModule_Rapor::variable(const QString &name,
                                                        const QDate &today) const
{
    // While the filter window is closed, this module answers no variable at all.
    if (!m_filterActive)
        return std::nullopt;
    const auto is = [&name](const char *wanted) {
        return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    if (is("Baslangic_Tarihi"))
        return m_from;
    if (is("Bitis_Tarihi"))
        return m_to;
    // Hesap_Kesim picks the card's cut-off day and Son_Odeme its due day; any other name stays
    // unanswered.
    const bool cutOff = is("Hesap_Kesim");
    if (!cutOff && !is("Son_Odeme"))
        return std::nullopt;
    // Always the main window's selected card, worked out again at every question.
    if (!m_cards || m_cards->currentRow() < 0)
        return QVariant(QString());
    const CardDays days = CardDays::of(*m_cards, m_cards->currentRow());
    return QVariant(
        StatementCalendar::reportNextOccurrenceText(cutOff ? days.cutOff : days.due, today));
}

QString TFrm_DataModule_Rapor::templatePath(const QString &fileName)
{
    // For example, "Harcama.fr3" becomes "<executable dir>/Rapor/Harcama.fr3".
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Rapor/") + fileName;
}

Reports::PreparedReport TFrm_DataModule_Rapor::prepare(const QString &fileName)
{
    loadTemplate(fileName);
    return m_engine.prepare();
}

void TFrm_DataModule_Rapor::load(const ReportJob &job)
{
    for (const auto &[name, source] : job.links)
        link(name, source);
    loadTemplate(job.templateFile);
}

void TFrm_DataModule_Rapor::loadTemplate(const QString &fileName)
{
    m_engine.load(templatePath(fileName));
    // Registration follows each load, so every freshly loaded template receives all six names.
    registerWith(m_engine);
    // The resolver takes the current date at each question, not at load time.
    m_engine.setVariableResolver(
        [this](const QString &name) { return variable(name, QDate::currentDate()); });
}

void TFrm_DataModule_Rapor::run(const ReportJob &job, QWidget *parent)
{
    // Closer's destructor runs when run leaves by any path. This includes an exception from load,
    // such as a link rejecting an unknown name, or from the preview.
    struct Closer
    {
        const ReportJob &job;
        ~Closer() { ReportMenu::close(job); }
    } closer{job};
    load(job);
    Reports::ReportPreview::run(m_engine, parent, m_designer);
}
