#include "SpendingListTab.h"

#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "ui/AppContext.h"

SpendingListTab::SpendingListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" Hesap Kesim Tarih Aralığı "), parent)
{}

QString SpendingListTab::caption() const
{
    return QStringLiteral("Harcama Listesi");
}

void SpendingListTab::selectedCardChanged(
    const std::optional<StatementCalendar::Period> &listPeriod)
{
    PeriodListTab::selectedCardChanged(listPeriod);
    // A card without a usable cut-off day has no period: its lists show every spending.
    query(listPeriod);
}

void SpendingListTab::query(const std::optional<StatementCalendar::Period> &period)
{
    TFrm_DataModule &dm = m_context.company();
    if (!dm.Tbl_Kredi_Karti.isOpen())
        return;
    CardListQueries::spendings(dm, period);
    CardListQueries::distribution(dm, period);
}
