/*
 * Builds the ReportJob for each report-menu entry: its template file, the pairs of template data
 * set name and company-module data source, and the query datasets the report opened for itself.
 * The two list reports only fetch the rest of a main-window table and link it. The filter and
 * instalment reports rewrite one to four of the shared Tbl_Rapor* datasets through openQuery and
 * list them in the job, so that close can shut them when the preview ends. Every report reuses the
 * same datasets, so a job's data holds only until another of these functions rewrites them.
 * filtered chooses among the three filter-window reports by kind.
 */
#include "ReportMenu.h"

#include "data/TFrm_DataModule.h"

#include <QVariantMap>

namespace {

// Closes the dataset, replaces its statement by `lines` (joined with line breaks), sets the
// parameters by name and opens it.
void openQuery(Dataset &query, const QStringList &lines, const QVariantMap &parameters)
{
    // The statement is rebuilt before the parameters are set, so each key of `parameters` must
    // match a :NAME marker of `lines`, as "id_no" does for ":id_no".
    query.close();
    query.clearSql();
    // The lines are joined by line breaks, so a fragment such as "AND (TARIH ..." needs no leading
    // space to stay apart from the one before it.
    for (const QString &line : lines)
        query.addSql(line);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        query.setParameter(it.key(), it.value());
    query.prepare();
    query.open();
}

// Data set names that templates read, shared by the list, statement and instalment reports.
const QString frRapor = QStringLiteral("Fr_Rapor");
const QString frRaporAlt = QStringLiteral("Fr_Rapor_Alt");

} // namespace

// No query of its own, so the job's query list is empty and close leaves the main window's list
// open.
ReportJob ReportMenu::spendingList(TFrm_DataModule &dm)
{
    // A long list still arriving in the background is printed whole.
    dm.Tbl_Kart_Harcama.fetchAll();
    // The card is the master (Fr_Rapor) and the spending list is its detail (Fr_Rapor_Alt).
    return {QStringLiteral("Harcama.fr3"),
            {{frRapor, &dm.Ds_Kredi_Karti}, {frRaporAlt, &dm.Ds_Kart_Harcama}},
            {}};
}

ReportJob ReportMenu::paymentList(TFrm_DataModule &dm)
{
    dm.Tbl_Kart_Odeme.fetchAll();
    return {QStringLiteral("Odeme.fr3"),
            {{frRapor, &dm.Ds_Kredi_Karti}, {frRaporAlt, &dm.Ds_Kart_Odeme}},
            {}};
}

// All four report datasets belong to this one job, so close(job) shuts each of them.
ReportJob ReportMenu::cardStatement(TFrm_DataModule &dm, const QVariant &card, const QVariant &from,
                                    const QVariant &to)
{
    ReportJob job{QStringLiteral("Kart_Ekstre.fr3"),
                  {{QStringLiteral("Fr_Kart"), &dm.Ds_Kredi_Karti},
                   {frRapor, &dm.Ds_Rapor},
                   {QStringLiteral("Fr_Rapor_Ust"), &dm.Ds_Rapor_Ust},
                   {frRaporAlt, &dm.Ds_Rapor_Alt},
                   {QStringLiteral("Fr_Rapor_Ozet"), &dm.Ds_Rapor_Ozet}},
                  {&dm.Tbl_Rapor, &dm.Tbl_Rapor_Alt, &dm.Tbl_Rapor_Ust, &dm.Tbl_Rapor_Ozet}};
    // Closed all first: the spendings follow the payments as their master, and must not be
    // read again with a statement another feature left.
    close(job);
    try {
        // Opening totals: movements strictly before `from`. COALESCE gives 0 rather than null when
        // the card has no earlier movement.
        openQuery(dm.Tbl_Rapor,
                  {QStringLiteral("SELECT COALESCE(SUM(HARCAMA),0) HARCAMATOPLAM, "
                                  "COALESCE(SUM(ODEME),0) ODEMETOPLAM FROM KREDI_KART_HAREKET"),
                   QStringLiteral(" WHERE kart_id=:ID_NO AND TARIH <:TARIH_DEGER")},
                  {{QStringLiteral("ID_NO"), card}, {QStringLiteral("TARIH_DEGER"), from}});
        // Payments dated within `from`..`to`, both ends included, ordered by date.
        openQuery(dm.Tbl_Rapor_Ust,
                  {QStringLiteral("select * from KREDI_KART_ODEME where kart_id=:id_no"),
                   QStringLiteral("AND (TARIH >=:TARIH1 and TARIH <=:TARIH2)"),
                   QStringLiteral(" ORDER BY TARIH")},
                  {{QStringLiteral("id_no"), card},
                   {QStringLiteral("TARIH1"), from},
                   {QStringLiteral("TARIH2"), to}});
        // Spendings are chosen by VALOR, not TARIH. A spending dated in the period but valued
        // after `to` is therefore left out.
        openQuery(dm.Tbl_Rapor_Alt,
                  {QStringLiteral("select * from KREDI_KART_HARCAMA where kart_id=:id_no"),
                   QStringLiteral("AND (VALOR >=:TARIH1 and VALOR <=:TARIH2)"),
                   QStringLiteral(" ORDER BY VALOR")},
                  {{QStringLiteral("id_no"), card},
                   {QStringLiteral("TARIH1"), from},
                   {QStringLiteral("TARIH2"), to}});
        // Period totals are summed from KREDI_KART_HAREKET by TARIH, not from the two row lists
        // above.
        openQuery(dm.Tbl_Rapor_Ozet,
                  {QStringLiteral("SELECT COALESCE(SUM(HARCAMA),0) AS HARCAMA , "
                                  "COALESCE(SUM(ODEME),0) AS ODEME"),
                   QStringLiteral("FROM KREDI_KART_HAREKET  WHERE (KART_ID=:ID_NO) AND (TARIH "
                                  ">=:TARIH1 and TARIH <=:TARIH2)")},
                  {{QStringLiteral("ID_NO"), card},
                   {QStringLiteral("TARIH1"), from},
                   {QStringLiteral("TARIH2"), to}});
    } catch (...) {
        // A failure in any of the four queries closes all of them, so none is left open with a
        // half-built statement set. The exception then goes on to the caller.
        close(job);
        throw;
    }
    return job;
}

// Movements are joined to their card through asil_kart_id. The WHERE on kredi_karti.aktif keeps
// only the movements whose card exists and is active.
ReportJob ReportMenu::generalMovements(TFrm_DataModule &dm, const QVariant &from,
                                       const QVariant &to)
{
    openQuery(dm.Tbl_Rapor,
              {QStringLiteral("select "), QStringLiteral("    kredi_karti.kart_sahibi,  "),
               QStringLiteral("    kredi_karti.kart_adi,  "),
               QStringLiteral("    kredi_karti.banka_adi,   "),
               QStringLiteral("    kredi_karti.kart_aciklama,  "),
               QStringLiteral("    kredi_karti.kart_no,    "),
               QStringLiteral("    kredi_karti.kart_turu, "),
               QStringLiteral("    kredi_kart_hareket.id,"),
               QStringLiteral("    kredi_kart_hareket.* "),
               QStringLiteral("from kredi_kart_hareket  "),
               QStringLiteral("left outer join kredi_karti on (kredi_kart_hareket.asil_kart_id = "
                              "kredi_karti.id) "),
               QStringLiteral("where kredi_karti.aktif=1 and (TARIH >=:TARIH1 and TARIH "
                              "<=:TARIH2)"),
               QStringLiteral(" ORDER BY TARIH")},
              {{QStringLiteral("TARIH1"), from}, {QStringLiteral("TARIH2"), to}});
    return {QStringLiteral("Kart_Hareket.fr3"), {{frRapor, &dm.Ds_Rapor}}, {&dm.Tbl_Rapor}};
}

// DEVIR is worked out per card by a correlated subquery: spending minus payment before `from`. For
// example, 500 spent and 200 paid before the period gives DEVIR 300. `from` is bound to both
// D_TARIH_DEGER and TARIH1. Grouping yields one row per card, and a card with no movement in the
// period has no row.
ReportJob ReportMenu::generalTotals(TFrm_DataModule &dm, const QVariant &from, const QVariant &to)
{
    openQuery(
        dm.Tbl_Rapor,
        {QStringLiteral("SELECT "), QStringLiteral(" kredi_karti.kart_aciklama,"),
         QStringLiteral(" kredi_karti.kart_limiti, "), QStringLiteral(" kredi_karti.kart_sahibi, "),
         QStringLiteral(" kredi_karti.kart_no, T2.ASIL_KART_ID, "),
         QStringLiteral(" COALESCE(SUM(T2.HARCAMA),0) AS HARCAMA , COALESCE(SUM(T2.ODEME),0) AS "
                        "ODEME, "),
         QStringLiteral(" (SELECT (COALESCE(SUM(HARCAMA),0)- COALESCE(SUM(ODEME),0)) AS DEVIR "
                        "FROM KREDI_KART_HAREKET T1 "),
         QStringLiteral(" WHERE (T1.ASIL_KART_ID= T2.ASIL_KART_ID) AND TARIH <:D_TARIH_DEGER) AS "
                        "DEVIR "),
         QStringLiteral("FROM KREDI_KART_HAREKET T2 "),
         QStringLiteral(" left outer join kredi_karti on (T2.asil_kart_id = kredi_karti.id)"),
         QStringLiteral(" WHERE kredi_karti.aktif=1 and (TARIH >=:TARIH1 and TARIH <=:TARIH2) "),
         QStringLiteral(" GROUP BY T2.ASIL_KART_ID,kredi_karti.kart_aciklama,kredi_karti.kart_"
                        "limiti,kredi_karti.kart_sahibi,kredi_karti.kart_no ")},
        {{QStringLiteral("D_TARIH_DEGER"), from},
         {QStringLiteral("TARIH1"), from},
         {QStringLiteral("TARIH2"), to}});
    return {QStringLiteral("Kart_Toplam.fr3"), {{frRapor, &dm.Ds_Rapor}}, {&dm.Tbl_Rapor}};
}

// GenelToplamRaporu, and any value the switch does not name, ends in generalTotals.
ReportJob ReportMenu::filtered(FilterKind kind, TFrm_DataModule &dm, const QVariant &card,
                               const QVariant &from, const QVariant &to)
{
    switch (kind) {
    case KartHesapEkstresi:
        return cardStatement(dm, card, from, to);
    case GenelHareketRaporu:
        return generalMovements(dm, from, to);
    case GenelToplamRaporu:
        break;
    }
    return generalTotals(dm, from, to);
}

namespace {

// The instalment reports: the card and its instalment rows from a value date on.
ReportJob instalmentRows(TFrm_DataModule &dm, const QString &templateFile,
                         const QString &selectLine, const QString &orderLine, const QVariant &card,
                         const QVariant &from)
{
    // TAKSIT_ID > 0 keeps only instalment rows. VALOR >= `from` includes rows due on `from`
    // itself.
    openQuery(dm.Tbl_Rapor,
              {selectLine, QStringLiteral("where KART_ID=:ID_NO"),
               QStringLiteral("and TAKSIT_ID >0 "), QStringLiteral("and VALOR >=:VALOR_DEGER "),
               orderLine},
              {{QStringLiteral("ID_NO"), card}, {QStringLiteral("VALOR_DEGER"), from}});
    // The card is the master and the instalment rows are its detail. Only Tbl_Rapor is the job's
    // own query.
    return {
        templateFile, {{frRapor, &dm.Ds_Kredi_Karti}, {frRaporAlt, &dm.Ds_Rapor}}, {&dm.Tbl_Rapor}};
}

} // namespace

ReportJob ReportMenu::instalments(TFrm_DataModule &dm, const QVariant &card, const QVariant &from)
{
    return instalmentRows(dm, QStringLiteral("Taksit_Genel_Rapor.fr3"),
                          QStringLiteral("select * from kredi_kart_harcama"),
                          // A purchase's instalments follow one another by due date.
                          QStringLiteral("ORDER BY ACIKLAMA, TAKSIT_ID, VALOR, ID "), card, from);
}

ReportJob ReportMenu::monthlyInstalments(TFrm_DataModule &dm, const QVariant &card,
                                         const QDate &today)
{
    // Any day of a month gives that month's day 1 as `from`, so rows due earlier in the current
    // month are still listed.
    return instalmentRows(
        dm, QStringLiteral("Taksit_Aylik_Rapor.fr3"),
        QStringLiteral("select extract(month from valor)as ay,id,aciklama,KALAN_BORC_TAKSIT,"
                       "harcama,valor from kredi_kart_harcama"),
        // By date: the month number alone would put next January before this December.
        QStringLiteral("order by valor, id "), card, QDate(today.year(), today.month(), 1));
}

// Shuts only the datasets the job lists; for the two list reports this does nothing.
void ReportMenu::close(const ReportJob &job)
{
    for (Dataset *query : job.queries)
        query->close();
}
