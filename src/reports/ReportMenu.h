#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class DataSource;
class Dataset;
class TFrm_DataModule;

// One report of the report menu made ready to run: its query datasets open, the data set
// names its template reads with the data sources they stand for, and the template's file.
struct ReportJob
{
    QString templateFile;
    std::vector<std::pair<QString, DataSource *>> links;
    // The report's own queries, closed when its preview closes. Not owned.
    std::vector<Dataset *> queries;
};

// The statements, links and templates of the seven reports of the report menu. Each function
// replaces the statement of the company module's report datasets (Tbl_Rapor, Tbl_Rapor_Ust,
// Tbl_Rapor_Alt, Tbl_Rapor_Ozet), sets its parameters and opens them; a database error leaves
// the function as an exception. Dates are parameters; an empty one (a null QVariant) matches
// no row. `card` is the selected card's ID.
class ReportMenu
{
public:
    // The report kinds of the filter window.
    enum FilterKind
    {
        KartHesapEkstresi = 1,
        GenelHareketRaporu = 2,
        GenelToplamRaporu = 3,
    };

    // "Harcama Listesi" and "Ödeme Listesi": the card and the main window's list as it is
    // filtered; no query of their own.
    static ReportJob spendingList(TFrm_DataModule &dm);
    static ReportJob paymentList(TFrm_DataModule &dm);
    // Kind 1: the card's totals before the period, its payments and spendings of the period
    // and the period's totals.
    static ReportJob cardStatement(TFrm_DataModule &dm, const QVariant &card, const QVariant &from,
                                   const QVariant &to);
    // Kind 2: the movements of every active main card in the period.
    static ReportJob generalMovements(TFrm_DataModule &dm, const QVariant &from,
                                      const QVariant &to);
    // Kind 3: per active main card with movements in the period, its totals and carried balance.
    static ReportJob generalTotals(TFrm_DataModule &dm, const QVariant &from, const QVariant &to);
    // The kind's report for the filter window's dates.
    static ReportJob filtered(FilterKind kind, TFrm_DataModule &dm, const QVariant &card,
                              const QVariant &from, const QVariant &to);
    // "Taksit Genel Rapor": the card's instalment rows valued on or after `from`, the start
    // of the spending list's period, by description, plan and due date.
    static ReportJob instalments(TFrm_DataModule &dm, const QVariant &card, const QVariant &from);
    // "Aylık Ödenecek Taksit Listesi": the card's instalment rows from the first day of
    // `today`'s month, with their month number (AY), by due date.
    static ReportJob monthlyInstalments(TFrm_DataModule &dm, const QVariant &card,
                                        const QDate &today);

    // Closes the job's own queries.
    static void close(const ReportJob &job);
};
