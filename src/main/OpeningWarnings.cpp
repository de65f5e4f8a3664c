/*
 * Reads every active card once through the module's Tbl_Kart_Rapor into plain rows holding the
 * card's texts, limit, id and its next cut-off and due dates from today, then closes the datasets.
 * passes and filtered then choose, per tab, the rows whose chosen date is exactly today, and
 * tabTitle names the tabs. build should get the same today as the filtering calls, or no date will
 * match.
 */
#include "OpeningWarnings.h"

#include "calendar/StatementCalendar.h"
#include "data/CardDays.h"
#include "data/Columns.h"
#include "data/TFrm_DataModule.h"

namespace {

QDate nextDate(std::optional<int> day, const QDate &today)
{
    // An empty result, as for a card without a usable day, becomes an invalid QDate. That date
    // never equals a valid today, so it keeps the card off both tabs.
    const auto next = StatementCalendar::nextOccurrence(day, today);
    return next ? next->date : QDate();
}

} // namespace

QList<OpeningWarnings::Row> OpeningWarnings::build(TFrm_DataModule &module, const QDate &today)
{
    Dataset &cards = module.Tbl_Kart_Rapor;
    cards.setSelectSql({QStringLiteral("select * from kredi_karti where Aktif=1")});
    cards.prepare();
    cards.open();
    QList<Row> rows;
    // Closes Tbl_Rapor as well as the card list, both on the normal path and before an error is
    // rethrown.
    const auto close = [&module] {
        module.Tbl_Kart_Rapor.close();
        module.Tbl_Rapor.close();
    };
    try {
        const auto field = [&cards](int row, const QString &name) {
            return cards.value(row, cards.fieldIndex(name));
        };
        for (int index = 0; index < cards.recordCount(); ++index) {
            Row row;
            row.description = field(index, Column::KartAciklama).toString();
            row.cardNumber = field(index, Column::KartNo).toString();
            row.cardType = field(index, Column::KartTuru).toString();
            row.bankName = field(index, Column::BankaAdi).toString();
            row.cardName = field(index, Column::KartAdi).toString();
            row.holder = field(index, Column::KartSahibi).toString();
            const QVariant limit = field(index, Column::KartLimiti);
            // A null limit leaves the optional empty rather than setting it to 0.
            if (!limit.isNull())
                row.limit = limit.toDouble();
            row.cardId = field(index, Column::Id).toLongLong();
            const CardDays days = CardDays::of(cards, index);
            row.cutOff = nextDate(days.cutOff, today);
            row.due = nextDate(days.due, today);
            rows.append(row);
        }
    } catch (...) {
        close();
        throw;
    }
    close();
    return rows;
}

bool OpeningWarnings::passes(const Row &row, Tab tab, const QDate &today)
{
    // Only an exact match counts: a date that is tomorrow or already past does not show the row.
    return (tab == Tab::CutOff ? row.cutOff : row.due) == today;
}

QList<OpeningWarnings::Row> OpeningWarnings::filtered(const QList<Row> &rows, Tab tab,
                                                      const QDate &today)
{
    QList<Row> shown;
    for (const Row &row : rows)
        if (passes(row, tab, today))
            shown.append(row);
    return shown;
}

QString OpeningWarnings::tabTitle(Tab tab)
{
    return tab == Tab::CutOff ? QStringLiteral("Hesap Kesim Günü Gelen Kartlar")
                              : QStringLiteral("Son Ödeme Günü Gelen Kartlar");
}
