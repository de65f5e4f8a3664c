/*
 * Payment list tab. An operations group for adding, updating and deleting payments and for showing
 * record information sits before the period group. The period query runs the card list's payments
 * query for the chosen period or for the whole list. Each item of the add menu is matched by
 * position, skipping separators, to a guarded action and a payment type. Choosing it opens the
 * payment entry window's add command.
 */
#include "PaymentListTab.h"

#include "OperationsGroup.h"
#include "data/MovementTypes.h"
#include "data/TFrm_DataModule.h"
#include "ledger/TFrm_Kart_Odeme.h"
#include "ledger/TFrm_Kayit_Bilgisi.h"
#include "main/CardListQueries.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/FlowLayout.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

PaymentListTab::PaymentListTab(AppContext &context, QWidget *parent)
    : PeriodListTab(context, QStringLiteral(" İşlem Tarih Aralığı "), ListKind::Odeme,
                    context.company().Ds_Kart_Odeme, parent)
{
    // The empty texts put separators after "Nakit Ödeme" and after "ATM", so the six payment items
    // form groups of 1, 3 and 2.
    Grp_Islemler = new OperationsGroup(
        QStringLiteral("Ödeme Ekle"),
        {QStringLiteral("Nakit Ödeme"), QString(), QStringLiteral("Hesaptan Ödeme"),
         QStringLiteral("EFT"), QStringLiteral("ATM"), QString(), QStringLiteral("Karttan Ödeme"),
         QStringLiteral("Diğer Ödeme")},
        QStringLiteral("Ödeme Güncelle"), QStringLiteral("Ödeme Sil"), this);
    connectOperations();
    m_strip->insertWidget(0, Grp_Islemler);
}

void PaymentListTab::connectOperations()
{
    // The menu's items in the order of the payment types, separators between them.
    const std::array<GuardedAction, 6> actions{
        GuardedAction::NakitOdeme, GuardedAction::HesaptanOdeme, GuardedAction::Eft,
        GuardedAction::Atm,        GuardedAction::KarttanOdeme,  GuardedAction::DigerOdeme};
    // kind counts only the non-separator actions. Menu actions 0, 2, 3, 4, 6 and 7 get kinds 0 to
    // 5, e.g. "EFT", the fourth action, gets kind 2 and GuardedAction::Eft.
    size_t kind = 0;
    for (QAction *action : Grp_Islemler->Menu_Ekle->actions()) {
        // Any item beyond the sixth payment item is left unconnected.
        if (action->isSeparator() || kind >= actions.size())
            continue;
        const GuardedAction guarded = actions[kind];
        // The type text is taken from MovementType::paymentTypes() at the same position, so that
        // list must hold the types in the menu's order.
        const QString type = MovementType::paymentTypes().at(qsizetype(kind));
        ++kind;
        connect(action, &QAction::triggered, this, ActionGuard::wrap(this, [this, guarded, type] {
                    TFrm_Kart_Odeme::odemeEkle(m_context, guarded, type, window());
                }));
    }
    connect(
        Grp_Islemler->Btn_Guncelle, &QPushButton::clicked, this,
        ActionGuard::wrap(this, [this] { TFrm_Kart_Odeme::odemeGuncelle(m_context, window()); }));
    connect(Grp_Islemler->Btn_Sil, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { TFrm_Kart_Odeme::odemeSil(m_context, window()); }));
    connect(Grp_Islemler->Btn_Kayit_Bilgisi, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] {
                TFrm_Kayit_Bilgisi::execute(m_context.company().Tbl_Kart_Odeme, window());
            }));
}

QString PaymentListTab::caption() const
{
    return QStringLiteral("Ödeme Listesi");
}

void PaymentListTab::query(const std::optional<StatementCalendar::Period> &period)
{
    TFrm_DataModule &dm = m_context.company();
    // Nothing is queried while the card list is closed.
    if (!dm.Tbl_Kredi_Karti.isOpen())
        return;
    CardListQueries::payments(dm, period);
}
