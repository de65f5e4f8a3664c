/*
 * Builds the spending list tab on top of the period list tab. The constructor makes the operations
 * group and the Excel import button, places them at the front of the inherited strip, and wires
 * each menu entry and button to the ledger windows through ActionGuard. When the selected card
 * changes, the base class handles the new list period first, then query runs. query fetches the
 * spendings and the category distribution for the same period, and does nothing while the card
 * table is closed.
 */
#include "SpendingListTab.h"

#include "OperationsGroup.h"
#include "data/MovementTypes.h"
#include "data/TFrm_DataModule.h"
#include "ledger/TFrm_HarcamaExcel.h"
#include "ledger/TFrm_Kart_Harcama.h"
#include "ledger/TFrm_Kayit_Bilgisi.h"
#include "ledger/TFrm_Taksit_Giris.h"
#include "main/CardListQueries.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/FlowLayout.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

SpendingListTab::SpendingListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" Hesap Kesim Tarih Aralığı "), ListKind::Harcama,
                    context.company().Ds_Kart_Harcama, parent)
{
    // connectOperations matches these menu captions by their text, so a caption changed here must
    // change in its item table too. The empty QString sits between the two groups of entries and
    // matches no item there.
    Grp_Islemler = new OperationsGroup(
        QStringLiteral("Harcama Ekle"),
        {QStringLiteral("Alışveriş"), QStringLiteral("Taksit Girişi"),
         QStringLiteral("Alışveriş İptal"), QStringLiteral("Taksit İptal"), QString(),
         QStringLiteral("Nakit Avans"), QStringLiteral("Gecikme Faizi"),
         QStringLiteral("Limit Aşım Cezası"), QStringLiteral("Diğer Harcama")},
        QStringLiteral("Harcama Güncelle"), QStringLiteral("Harcama Sil"), this);
    // connectOperations walks Grp_Islemler->Menu_Ekle, so it must run after the group above
    // exists.
    connectOperations();
    Btn_Harcama_Aktar = new QPushButton(QStringLiteral("Harcama Aktar Excel'den"), this);
    // Only copies of the button's own font and palette are changed and set back, so the weight and
    // text colour are all that differ from the default.
    QFont bold = Btn_Harcama_Aktar->font();
    bold.setBold(true);
    Btn_Harcama_Aktar->setFont(bold);
    QPalette palette = Btn_Harcama_Aktar->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    Btn_Harcama_Aktar->setPalette(palette);
    connect(Btn_Harcama_Aktar, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { TFrm_HarcamaExcel::execute(m_context, window()); }));
    // Indices 0 and 1 put the operations group and the import button before whatever the base
    // class already placed in the strip.
    m_strip->insertWidget(0, Grp_Islemler);
    m_strip->insertWidget(1, Btn_Harcama_Aktar);
}

void SpendingListTab::connectOperations()
{
    // Ties a menu caption to the movement type and guarded right that harcamaEkle receives.
    struct Item
    {
        QString caption;
        QString movementType;
        GuardedAction action;
    };
    namespace M = MovementType;
    // Six entries; the two instalment captions are left out because they open a different window,
    // wired in the second pass below.
    const std::vector<Item> items{
        {QStringLiteral("Alışveriş"), M::Alisveris, GuardedAction::Alisveris},
        {QStringLiteral("Alışveriş İptal"), M::AlisverisIptal, GuardedAction::AlisverisIptal},
        {QStringLiteral("Nakit Avans"), M::NakitAvans, GuardedAction::NakitAvans},
        {QStringLiteral("Gecikme Faizi"), M::GecikmeFaizi, GuardedAction::GecikmeFaizi},
        {QStringLiteral("Limit Aşım Cezası"), M::LimitAsimCezasi, GuardedAction::LimitAsimCezasi},
        {QStringLiteral("Diğer Harcama"), M::DigerHarcama, GuardedAction::DigerHarcama},
    };
    // Every action is compared with every item by caption. An action matching none gets no
    // connection in this pass, and a caption listed twice would be connected twice.
    for (QAction *action : Grp_Islemler->Menu_Ekle->actions()) {
        for (const Item &item : items) {
            if (action->text() != item.caption)
                continue;
            // The item is captured by value, so each lambda keeps its own movement type and right
            // after the vector is gone at the end of this function.
            connect(action, &QAction::triggered, this, ActionGuard::wrap(this, [this, item] {
                        TFrm_Kart_Harcama::harcamaEkle(m_context, item.action, item.movementType,
                                                       window());
                    }));
        }
    }
    // Second pass for the instalment entry and cancel, which go to TFrm_Taksit_Giris instead of
    // harcamaEkle.
    for (QAction *action : Grp_Islemler->Menu_Ekle->actions()) {
        if (action->text() == QStringLiteral("Taksit Girişi"))
            connect(action, &QAction::triggered, this, ActionGuard::wrap(this, [this] {
                        TFrm_Taksit_Giris::taksitGirisi(m_context, window());
                    }));
        else if (action->text() == QStringLiteral("Taksit İptal"))
            connect(action, &QAction::triggered, this, ActionGuard::wrap(this, [this] {
                        TFrm_Taksit_Giris::taksitIptal(m_context, window());
                    }));
    }
    connect(Grp_Islemler->Btn_Guncelle, &QPushButton::clicked, this,
            ActionGuard::wrap(this,
                              [this] { TFrm_Kart_Harcama::harcamaGuncelle(m_context, window()); }));
    connect(Grp_Islemler->Btn_Sil, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] {
                TFrm_Kart_Harcama::harcamaSil(m_context, window());
            }));
    connect(Grp_Islemler->Btn_Kayit_Bilgisi, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] {
                // The record information window is given the spending table itself rather than a
                // data source.
                TFrm_Kayit_Bilgisi::execute(m_context.company().Tbl_Kart_Harcama, window());
            }));
}

QString SpendingListTab::caption() const
{
    return QStringLiteral("Harcama Listesi");
}

void SpendingListTab::selectedCardChanged(
    const std::optional<StatementCalendar::Period> &listPeriod)
{
    // The base class runs first so the period boxes take the card's period. The same value, which
    // may be empty, is then queried.
    PeriodListTab::selectedCardChanged(listPeriod);
    // A card without a usable cut-off day has no period: its lists show every spending.
    query(listPeriod);
}

void SpendingListTab::query(const std::optional<StatementCalendar::Period> &period)
{
    TFrm_DataModule &dm = m_context.company();
    // With the card table closed nothing is queried, and both lists keep what they last showed.
    if (!dm.Tbl_Kredi_Karti.isOpen())
        return;
    // Both queries get the same period, so the left panel's distribution covers exactly the
    // spendings in the list.
    CardListQueries::spendings(dm, period);
    CardListQueries::distribution(dm, period);
}
