/*
 * Builds the payment entry window's rows over the card payment table and runs the payment list's
 * add, change and delete commands through a Ledger, each after its right check. Bank, branch and
 * account rows depend on the payment kind. Choosing a bank in the lookup writes the bank's id,
 * name, branch and account number into the open entry, posts it and reopens it for editing, so
 * those values show at once without a commit. Confirmation hands the entry to the ledger with the
 * current moment.
 */
#include "TFrm_Kart_Odeme.h"

#include "Ledger.h"
#include "LedgerRows.h"
#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"

#include <QDateTime>

// Besides the payment table, the bank and staff tables are handed to EntryWindow; the bank lookup
// and the staff row below read from the same data module.
TFrm_Kart_Odeme::TFrm_Kart_Odeme(AppContext &context, Ledger &ledger, QWidget *parent)
    : EntryWindow(context, ledger, context.company().Tbl_Kart_Odeme,
                  {&context.company().Tbl_Banka, &context.company().Tbl_Personel},
                  QStringLiteral("Kredi Kartı : Ödeme Girişi"), parent)
{
    TFrm_DataModule &dm = context.company();
    using Kind = VerticalRow::Kind;
    const auto value = [](const QString &caption, const QString &field,
                          std::function<QWidget *(QWidget *)> editor = {}) {
        return VerticalRow{.caption = caption, .field = field, .editor = std::move(editor)};
    };
    // A row the user only sees: the branch and account number come from the chosen bank, not from
    // typing.
    const auto shown = [](const QString &caption, const QString &field) {
        return VerticalRow{.caption = caption, .field = field, .readOnly = true};
    };
    // Kinds 2 to 5 pay through a bank; the category row and the bank row show only for these.
    const QList<int> throughBank{2, 3, 4, 5};
    // Branch shows for kinds 2 to 4 and account number for 2 and 3; the card rows show only for
    // kind 5. heightOf gives 235 for kinds 1 and 6, 290 for 2 to 4, and 350 for 5.
    setRows(
        {
            {{.kind = Kind::Title, .caption = QStringLiteral("ÖDEME (GİRİŞ)")}},
            {value(QStringLiteral("İşlem Tarihi"), Column::Tarih,
                   [](QWidget *parent) { return new DateEdit(parent); })},
            {{.caption = QStringLiteral("İşlem Tutarı"),
              .field = Column::Odeme,
              .pattern = QStringLiteral(",0.00 ;-,0.00 "),
              .editor = [](QWidget *parent) { return new AmountEdit(parent); }}},
            {value(QStringLiteral("Açıklama"), Column::Aciklama)},
            {{.kind = Kind::Category, .caption = QStringLiteral("BANKA BİLGİLERİ")}, throughBank},
            {{.caption = QStringLiteral("Banka Adı"),
              .field = Column::BankaId,
              .shown =
                  [this](const QVariant &) {
                      // The bank's name as read with the payment, or read back after a choice.
                      return m_entry.value(Column::BankaAdi).toString();
                  },
              .editor =
                  [this, &dm](QWidget *parent) {
                      // The lookup displays BankaAdi and stores the bank's Id, so the value passed
                      // on after a choice is an Id.
                      auto *banks =
                          new LookupEdit(dm.Ds_Banka, Column::BankaAdi, Column::Id, parent);
                      // Only a choice of the user stores the row, not the editor being filled.
                      connect(banks, &QComboBox::activated, this,
                              [this, banks] { bankaSecildi(banks->value()); });
                      return banks;
                  }},
             throughBank},
            {shown(QStringLiteral("Banka Şube"), Column::BankaSube), {2, 3, 4}},
            {shown(QStringLiteral("Hesap No"), Column::HesapNo), {2, 3}},
            {value(QStringLiteral("Kart Adı"), Column::KartAdi), {5}},
            {value(QStringLiteral("Kart No"), Column::KartNo), {5}},
            {value(QStringLiteral("Kart Sahibi"), Column::KartSahibi), {5}},
            {staffRow(QStringLiteral("Ö.Y. Personel"), dm)},
        },
        {.designedClient = QSize(386, 323),
         .heightOf = {{1, 235}, {6, 235}, {2, 290}, {3, 290}, {4, 290}, {5, 350}}});
}

// The bank goes into the payment, which is stored (still uncommitted) with the bank's branch
// and account number read back beside it, as the payment list reads them.
void TFrm_Kart_Odeme::bankaSecildi(const QVariant &bankId)
{
    // The whole write runs inside ActionGuard::run, the same guard used for the other button
    // actions.
    ActionGuard::run(this, [&] {
        const Dataset &banks = m_context.company().Tbl_Banka;
        // Finds the table row whose Id equals the chosen value. When no row matches, `row` is
        // negative and each joined field becomes a null QVariant, so name, branch and account are
        // cleared rather than left from an earlier bank.
        const int row = LookupEdit::rowStoring(banks, banks.fieldIndex(Column::Id), bankId);
        const auto field = [&](const QString &name) {
            return row < 0 ? QVariant() : banks.value(row, banks.fieldIndex(name));
        };
        // Edit is called only from Browse; an entry already being inserted or edited takes the
        // values in its open state.
        if (m_entry.state() == Dataset::State::Browse)
            m_entry.edit();
        m_entry.setValue(Column::BankaId, bankId);
        // Copying name, branch and account number into the entry lets the read-only rows and the
        // `shown` function read them from the entry itself.
        for (const QString &joined : {Column::BankaAdi, Column::BankaSube, Column::HesapNo})
            m_entry.setValue(joined, field(joined));
        // Post stores the row while the ledger work stays uncommitted, so the branch and account
        // rows show the bank's values at once.
        m_entry.post();
        // Reopens the entry so that further typing in the window stays in edit mode after the
        // post.
        m_entry.edit();
    });
}

void TFrm_Kart_Odeme::confirmEntry()
{
    // Like spendings, the payment is confirmed with the current date and time.
    m_ledger.confirmPayment(QDateTime::currentDateTime());
}

void TFrm_Kart_Odeme::odemeEkle(AppContext &context, GuardedAction action,
                                const QString &movementType, QWidget *parent)
{
    if (!mayBegin(context, action, parent))
        return;
    Ledger ledger(context.company(), context.user().name());
    // The new payment takes the menu item's movement type and the application's today.
    ledger.beginPayment(movementType, context.today());
    run(ledger, [&] { return std::make_unique<TFrm_Kart_Odeme>(context, ledger, parent); });
}

void TFrm_Kart_Odeme::odemeGuncelle(AppContext &context, QWidget *parent)
{
    if (!RightsCheck::allows(parent, context.user(), GuardedAction::OdemeGuncelle))
        return;
    Ledger ledger(context.company(), context.user().name());
    // A false result stops before any window is built.
    if (!ledger.beginPaymentUpdate())
        return;
    run(ledger, [&] { return std::make_unique<TFrm_Kart_Odeme>(context, ledger, parent); });
}

void TFrm_Kart_Odeme::odemeSil(AppContext &context, QWidget *parent)
{
    // Unlike spendings, a payment has no plan, so deletion goes straight to a temporary Ledger
    // once mayDelete agrees.
    if (mayDelete(context, GuardedAction::OdemeSil, context.company().Tbl_Kart_Odeme, parent))
        Ledger(context.company(), context.user().name()).deletePayment();
}
