#include "SpendingListTab.h"

#include "OperationsGroup.h"
#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "ui/AppContext.h"

#include <QHBoxLayout>
#include <QPushButton>

SpendingListTab::SpendingListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" Hesap Kesim Tarih Aralığı "), ListKind::Harcama,
                    context.company().Ds_Kart_Harcama, parent)
{
    Grp_Islemler = new OperationsGroup(
        QStringLiteral("Harcama Ekle"),
        {QStringLiteral("Alışveriş"), QStringLiteral("Taksit Girişi"),
         QStringLiteral("Alışveriş İptal"), QStringLiteral("Taksit İptal"), QString(),
         QStringLiteral("Nakit Avans"), QStringLiteral("Gecikme Faizi"),
         QStringLiteral("Limit Aşım Cezası"), QStringLiteral("Diğer Harcama")},
        QStringLiteral("Harcama Güncelle"), QStringLiteral("Harcama Sil"), this);
    Grp_Islemler->setUnavailable(
        QStringLiteral("Harcama girişi bu sürümde henüz yok; harcamalar listelenebilir."));
    Btn_Harcama_Aktar = new QPushButton(QStringLiteral("Harcama Aktar Excel'den"), this);
    QFont bold = Btn_Harcama_Aktar->font();
    bold.setBold(true);
    Btn_Harcama_Aktar->setFont(bold);
    QPalette palette = Btn_Harcama_Aktar->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    Btn_Harcama_Aktar->setPalette(palette);
    Btn_Harcama_Aktar->setEnabled(false);
    Btn_Harcama_Aktar->setToolTip(
        QStringLiteral("Excel'den harcama aktarma bu sürümde henüz yok."));
    m_strip->insertWidget(0, Grp_Islemler);
    m_strip->insertWidget(1, Btn_Harcama_Aktar, 0, Qt::AlignBottom);
}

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
