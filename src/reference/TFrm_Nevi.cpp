/*
 * Sets up the shared reference-list window for the categories. It has one Nevi column with a
 * header filter, the add, delete and save captions, and the rights checked for adding and
 * deleting. It also gives the messages for an empty or repeated name and a 380×360 size.
 */
#include "TFrm_Nevi.h"

#include "data/Columns.h"

TFrm_Nevi::TFrm_Nevi(AppContext &context, QWidget *parent)
    : ReferenceListWindow(context,
                          {.list = ReferenceList::Nevi,
                           .caption = QStringLiteral("Nevi Tanımları"),
                           .columns = {{.caption = QStringLiteral("Nevi"),
                                        .field = Column::Nevi,
                                        .headerFilter = true}},
                           .addButton = QStringLiteral("Nevi &Ekle"),
                           .deleteButton = QStringLiteral("Nevi &Sil"),
                           .saveButton = QStringLiteral("&Tamam"),
                           .add = GuardedAction::NeviEkle,
                           .remove = GuardedAction::NeviSil,
                           .emptyName = QStringLiteral("Nevi boş bırakılamaz !"),
                           .sameName = QStringLiteral("Bu nevi listede zaten var !"),
                           .size = QSize(380, 360)},
                          parent)
{}

// No pointer is kept; exec() blocks until the window closes.
void TFrm_Nevi::execute(AppContext &context, QWidget *parent)
{
    (new TFrm_Nevi(context, parent))->exec();
}
