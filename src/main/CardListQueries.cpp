/*
 * Builds and runs the period-dependent statements of the selected card's lists on the data
 * module's datasets. Each public function assembles its statement as a list of text lines, adds a
 * date condition only when a period is given, and passes it to reopen with the date parameters.
 * reopen swaps the statement only when its lines changed, then reads the dataset again.
 */
#include "CardListQueries.h"

#include "data/TFrm_DataModule.h"

namespace {

// Only the parameters named in the map are set here, and :ID is never among them. prepare runs
// before requery even when the statement was kept.
void reopen(Dataset &dataset, const QStringList &lines, const QVariantMap &parameters)
{
    // The same statement again keeps its prepared form, and the list is read again in place:
    // only the card and the dates change.
    const bool same = dataset.selectSql() == lines;
    if (!same)
        dataset.setSelectSql(lines);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        dataset.setParameter(it.key(), it.value());
    dataset.prepare();
    dataset.requery();
}

QVariantMap parametersOf(const std::optional<CardListQueries::Period> &period)
{
    // No period gives no parameters, and the statement chosen for that case has no :BASLANGIC or
    // :BITIS to fill.
    if (!period)
        return {};
    return {{QStringLiteral("BASLANGIC"), period->from}, {QStringLiteral("BITIS"), period->to}};
}

} // namespace

void CardListQueries::spendings(TFrm_DataModule &dm, const std::optional<Period> &period)
{
    QStringList lines{
        QStringLiteral(
            "Select KREDI_KART_HARCAMA.*,PERSONEL.PERSONEL_ADI from kredi_kart_harcama "),
        QStringLiteral(
            " left outer join PERSONEL ON KREDI_KART_HARCAMA.PERSONEL_ID = PERSONEL.ID "),
    };
    // Both ends are bound with >= and <=, so a spending valued on the last day of the period is
    // still listed.
    if (period) {
        lines << QStringLiteral(" WHERE KART_ID=:ID and")
              << QStringLiteral(" (VALOR>=:BASLANGIC AND VALOR<=:BITIS)");
    } else {
        lines << QStringLiteral(" WHERE KART_ID=:ID");
    }
    reopen(dm.Tbl_Kart_Harcama, lines, parametersOf(period));
}

void CardListQueries::distribution(TFrm_DataModule &dm, const std::optional<Period> &period)
{
    QStringList lines{
        QStringLiteral("Select nevi,sum(Harcama) as dagilim from kredi_kart_harcama")};
    if (period) {
        // The trailing AND joins the category condition to the date range on the next line.
        lines << QStringLiteral(" WHERE KART_ID=:ID and NOT NEVI IS NULL AND ")
              << QStringLiteral(" (VALOR>=:BASLANGIC AND VALOR<=:BITIS)");
    } else {
        lines << QStringLiteral(" WHERE KART_ID=:ID and NOT NEVI IS NULL");
    }
    // Appended after either branch, so both statements give one row per category.
    lines << QStringLiteral(" GROUP BY NEVI");
    reopen(dm.Tbl_Kart_Dagilim, lines, parametersOf(period));
}

void CardListQueries::payments(TFrm_DataModule &dm, const std::optional<Period> &period)
{
    QStringList lines{
        QStringLiteral(
            "Select BANKA.BANKA_ADI,BANKA.BANKA_SUBE,BANKA.HESAP_NO,PERSONEL.PERSONEL_ADI, "
            "KREDI_KART_ODEME.* from kredi_kart_odeme"),
        QStringLiteral(" left outer join PERSONEL ON KREDI_KART_ODEME.PERSONEL_ID = PERSONEL.ID"),
        QStringLiteral(" left outer join BANKA ON KREDI_KART_ODEME.BANKA_ID = BANKA.ID"),
    };
    if (period) {
        lines << QStringLiteral(" WHERE KART_ID=:ID and")
              << QStringLiteral(" (TARIH>=:BASLANGIC AND TARIH<=:BITIS)");
    } else {
        lines << QStringLiteral(" WHERE KART_ID=:ID");
    }
    reopen(dm.Tbl_Kart_Odeme, lines, parametersOf(period));
}

void CardListQueries::remaining(TFrm_DataModule &dm, const QDate &from)
{
    // Only the start of the range is bound, so the statement has no upper end and lists every
    // spending valued on or after it.
    reopen(dm.Tbl_Kalan_Taksit,
           {
               QString(),
               QStringLiteral(
                   "Select KREDI_KART_HARCAMA.*,PERSONEL.PERSONEL_ADI from kredi_kart_harcama"),
               QStringLiteral(
                   " left outer join PERSONEL ON KREDI_KART_HARCAMA.PERSONEL_ID = PERSONEL.ID "),
               QStringLiteral(" WHERE KART_ID=:ID and"),
               QStringLiteral(" ( VALOR>=:BASLANGIC)"),
               QStringLiteral(" order by valor "),
           },
           {{QStringLiteral("BASLANGIC"), from}});
}
