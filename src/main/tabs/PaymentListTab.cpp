#include "PaymentListTab.h"

#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "ui/AppContext.h"

PaymentListTab::PaymentListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" İşlem Tarih Aralığı "), parent)
{}

QString PaymentListTab::caption() const
{
    return QStringLiteral("Ödeme Listesi");
}

void PaymentListTab::query(const std::optional<StatementCalendar::Period> &period)
{
    TFrm_DataModule &dm = m_context.company();
    if (!dm.Tbl_Kredi_Karti.isOpen())
        return;
    CardListQueries::payments(dm, period);
}
