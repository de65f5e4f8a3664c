/*
 * Defines the bank window as a configuration of the shared reference-list window: three editable
 * columns, the bank rights for adding and deleting, and its messages. execute creates the window
 * and runs it modally.
 */
#include "TFrm_Banka.h"

#include "data/Columns.h"

// Branch and account number get header filters and the bank name does not. The 640×360 size is a
// minimum the window grows past to fit its content.
TFrm_Banka::TFrm_Banka(AppContext &context, QWidget *parent)
    : ReferenceListWindow(
          context,
          {.list = ReferenceList::Banka,
           .caption = QStringLiteral("BankaTanımları"),
           .columns = {{.caption = QStringLiteral("Banka Adı"), .field = Column::BankaAdi},
                       {.caption = QStringLiteral("Banka Şube"),
                        .field = Column::BankaSube,
                        .headerFilter = true},
                       {.caption = QStringLiteral("Hesap No"),
                        .field = Column::HesapNo,
                        .headerFilter = true}},
           .addButton = QStringLiteral("Banka &Ekle"),
           .deleteButton = QStringLiteral("Banka &Sil"),
           .saveButton = QStringLiteral("&Kaydet"),
           .add = GuardedAction::BankaEkle,
           .remove = GuardedAction::BankaSil,
           .emptyName = QStringLiteral("Banka Adı boş bırakılamaz !"),
           .sameName = QStringLiteral("Bu banka adı listede zaten var !"),
           .size = QSize(640, 360)},
          parent)
{}

// The pointer is not kept because the base class makes the window delete itself on close. If the
// constructor throws, no window exists and the exception passes to the caller.
void TFrm_Banka::execute(AppContext &context, QWidget *parent)
{
    (new TFrm_Banka(context, parent))->exec();
}
