/*
 * Builds the spending entry window's rows over the card spending table and runs the spending
 * list's add, change and delete commands. Each command first checks its right through mayBegin,
 * RightsCheck::allows or mayDelete, and only then makes a Ledger from the company data and the
 * user's name. Add and change begin an entry on that ledger and hand run a factory for the window.
 * Delete works on the ledger directly. When the window confirms, the entry goes to the ledger with
 * the current moment.
 */
#include "TFrm_Kart_Harcama.h"

#include "Ledger.h"
#include "LedgerRows.h"
#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/AppContext.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"

#include <QDateTime>

namespace {

// The kinds that show the purchase rows: purchases and their cancellations.
const QList<int> purchaseKinds{1, 6};

} // namespace

TFrm_Kart_Harcama::TFrm_Kart_Harcama(AppContext &context, Ledger &ledger, QWidget *parent)
    : EntryWindow(context, ledger, context.company().Tbl_Kart_Harcama,
                  {&context.company().Tbl_Nevi, &context.company().Tbl_Personel},
                  QStringLiteral("Kredi Kartı : Harcama Girişi"), parent)
{
    TFrm_DataModule &dm = context.company();
    using Kind = VerticalRow::Kind;
    // A row with only a caption, a field and an optional editor factory; callers that pass no
    // factory leave .editor empty.
    const auto value = [](const QString &caption, const QString &field,
                          std::function<QWidget *(QWidget *)> editor = {}) {
        return VerticalRow{.caption = caption, .field = field, .editor = std::move(editor)};
    };
    // One factory serves both date rows, Tarih and Valor.
    const auto date = [](QWidget *parent) -> QWidget * { return new DateEdit(parent); };
    // A kind list after a row limits that row to those kinds; a row with no list has no kind
    // limit. heightOf gives 380 for kinds 1 and 6 and 250 for kinds 2 to 5, over the designed
    // client of 386×353.
    setRows(
        {
            {{.kind = Kind::Title, .caption = QStringLiteral("HARCAMA (GİRİŞ)")}},
            {value(QStringLiteral("İşlem Tarihi"), Column::Tarih, date)},
            {{.caption = QStringLiteral("İşlem Saati"),
              .field = Column::Saat,
              .pattern = QStringLiteral("HH:mm"),
              .editor = [](QWidget *parent) { return new TimeEdit(parent); }},
             purchaseKinds},
            {value(QStringLiteral("Valor"), Column::Valor, date), purchaseKinds},
            {{.kind = Kind::Separator}, purchaseKinds},
            {{.caption = QStringLiteral("İşlem Tutarı"),
              .field = Column::Harcama,
              .pattern = QStringLiteral(",0.00"),
              .editor = [](QWidget *parent) { return new AmountEdit(parent); }}},
            {value(QStringLiteral("Nevi"), Column::Nevi,
                   [&dm](QWidget *parent) {
                       // Both the shown field and the stored field are Column::Nevi, so the entry
                       // stores the category text itself. The bank lookup in the payment window
                       // stores an Id instead.
                       return new LookupEdit(dm.Ds_Nevi, Column::Nevi, Column::Nevi, parent);
                   }),
             purchaseKinds},
            {value(QStringLiteral("Açıklama"), Column::Aciklama)},
            {{.kind = Kind::Separator}, purchaseKinds},
            {value(QStringLiteral("İş Yeri No"), Column::IsYeriNo), purchaseKinds},
            {value(QStringLiteral("Terminal No"), Column::TerminalNo), purchaseKinds},
            {value(QStringLiteral("Onay No"), Column::OnayNo), purchaseKinds},
            {staffRow(QStringLiteral("H.Y. Personel"), dm)},
        },
        {.designedClient = QSize(386, 353),
         .heightOf = {{1, 380}, {6, 380}, {2, 250}, {3, 250}, {4, 250}, {5, 250}}});
}

void TFrm_Kart_Harcama::confirmEntry()
{
    // The confirmation carries the current date and time, taken when the user confirms.
    m_ledger.confirmSpending(QDateTime::currentDateTime());
}

void TFrm_Kart_Harcama::harcamaEkle(AppContext &context, GuardedAction action,
                                    const QString &movementType, QWidget *parent)
{
    // mayBegin covers the right and whatever else EntryWindow needs before an entry can start; on
    // refusal nothing is begun.
    if (!mayBegin(context, action, parent))
        return;
    Ledger ledger(context.company(), context.user().name());
    // The new spending takes the command's movement type and the application's today as its start
    // values.
    ledger.beginSpending(movementType, context.today());
    // The factory captures `ledger` by reference, so the window it builds must not outlive this
    // call.
    run(ledger, [&] { return std::make_unique<TFrm_Kart_Harcama>(context, ledger, parent); });
}

void TFrm_Kart_Harcama::harcamaGuncelle(AppContext &context, QWidget *parent)
{
    if (!RightsCheck::allows(parent, context.user(), GuardedAction::HarcamaGuncelle))
        return;
    Ledger ledger(context.company(), context.user().name());
    // A false result means there is no entry to change, for example on an empty list; no ledger
    // work follows and no window opens.
    if (!ledger.beginSpendingUpdate())
        return;
    run(ledger, [&] { return std::make_unique<TFrm_Kart_Harcama>(context, ledger, parent); });
}

void TFrm_Kart_Harcama::harcamaSil(AppContext &context, QWidget *parent)
{
    const Dataset &spendings = context.company().Tbl_Kart_Harcama;
    if (!mayDelete(context, GuardedAction::HarcamaSil, spendings, parent))
        return;
    Ledger ledger(context.company(), context.user().name());
    // A positive TaksitId marks a row of an instalment plan. A null or zero value converts to 0
    // and goes straight to a single delete.
    const qint64 plan = spendings.value(Column::TaksitId).toLongLong();
    // For plan 42 with a "yes", deletePlan(42) removes the whole plan. With a "no", or with no
    // plan, only the focused row is deleted.
    if (plan > 0 && Messages::confirm(parent, QStringLiteral("Tüm taksitler silinecek !")))
        ledger.deletePlan(plan);
    else
        ledger.deleteSpending();
}
