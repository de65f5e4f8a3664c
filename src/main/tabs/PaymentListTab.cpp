#include "PaymentListTab.h"

#include "OperationsGroup.h"
#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "ui/AppContext.h"

#include <QHBoxLayout>

PaymentListTab::PaymentListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" İşlem Tarih Aralığı "), ListKind::Odeme,
                    context.company().Ds_Kart_Odeme, parent)
{
    Grp_Islemler = new OperationsGroup(
        QStringLiteral("Ödeme Ekle"),
        {QStringLiteral("Nakit Ödeme"), QString(), QStringLiteral("Hesaptan Ödeme"),
         QStringLiteral("EFT"), QStringLiteral("ATM"), QString(), QStringLiteral("Karttan Ödeme"),
         QStringLiteral("Diğer Ödeme")},
        QStringLiteral("Ödeme Güncelle"), QStringLiteral("Ödeme Sil"), this);
    Grp_Islemler->setUnavailable(
        QStringLiteral("Ödeme girişi bu sürümde henüz yok; ödemeler listelenebilir."));
    m_strip->insertWidget(0, Grp_Islemler);
}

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
