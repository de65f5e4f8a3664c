#include "OpeningWarnings.h"

#include "calendar/StatementCalendar.h"
#include "data/TFrm_DataModule.h"

namespace {

QDate nextDate(const QVariant &day, const QDate &today)
{
    const auto next = StatementCalendar::nextOccurrence(StatementCalendar::storedDay(day), today);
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
    const auto close = [&module] {
        module.Tbl_Kart_Rapor.close();
        module.Tbl_Rapor.close();
    };
    try {
        const auto field = [&cards](int row, const char *name) {
            return cards.value(row, cards.fieldIndex(QLatin1String(name)));
        };
        for (int index = 0; index < cards.recordCount(); ++index) {
            Row row;
            row.description = field(index, "KART_ACIKLAMA").toString();
            row.cardNumber = field(index, "KART_NO").toString();
            row.cardType = field(index, "KART_TURU").toString();
            row.bankName = field(index, "BANKA_ADI").toString();
            row.cardName = field(index, "KART_ADI").toString();
            row.holder = field(index, "KART_SAHIBI").toString();
            const QVariant limit = field(index, "KART_LIMITI");
            if (!limit.isNull())
                row.limit = limit.toDouble();
            row.cardId = field(index, "ID").toLongLong();
            row.cutOff = nextDate(field(index, "HESAP_KESIM_TARIHI"), today);
            row.due = nextDate(field(index, "SON_ODEME_TARIHI"), today);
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
