/*
 * Sets up the shared reference-list window for staff: a name column and a telephone column, with a
 * header filter only on the telephone column. It also sets the captions, the rights for adding and
 * deleting, and a 460×360 size. Unlike the categories window, it gives no message for a repeated
 * name.
 */
#include "TFrm_Personel.h"

#include "data/Columns.h"
#include "ui/Editors.h"

TFrm_Personel::TFrm_Personel(AppContext &context, QWidget *parent)
    : ReferenceListWindow(
          context,
          {.list = ReferenceList::Personel,
           .caption = QStringLiteral("Personel Tanımları"),
           .columns = {{.caption = QStringLiteral("Personel Adı"), .field = Column::PersonelAdi},
                       {.caption = QStringLiteral("Personel Telefon No"),
                        .field = Column::PersonelTel,
                        .headerFilter = true,
                        .editor =
                            [](QWidget *parent) {
                                // The telephone cell is edited through MaskEdit::phoneMask(). The
                                // attached message says that only digits are typed, as in
                                // (212)555-1234.
                                auto *phone = new MaskEdit(MaskEdit::phoneMask(), parent);
                                Editors::explainRefusedKeys(
                                    phone, QStringLiteral("Telefon numarasına yalnızca rakam "
                                                          "giriniz: (212)555-1234"));
                                return phone;
                            }}},
           .addButton = QStringLiteral("Personel &Ekle"),
           .deleteButton = QStringLiteral("Personel &Sil"),
           .saveButton = QStringLiteral("&Kaydet"),
           .add = GuardedAction::PersonelEkle,
           .remove = GuardedAction::PersonelSil,
           .emptyName = QStringLiteral("Personel Adı boş bırakılamaz !"),
           .sameName = {},
           .size = QSize(460, 360)},
          parent)
{}

// No pointer is kept; exec() blocks until the window closes.
void TFrm_Personel::execute(AppContext &context, QWidget *parent)
{
    (new TFrm_Personel(context, parent))->exec();
}
