/*
 * Builds one VerticalRow whose shown text and editor both read the data module's staff tables; the
 * lambdas hold `dm` by reference, so the module must outlive every grid that uses the row.
 */
#include "LedgerRows.h"

#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/Editors.h"

VerticalRow staffRow(const QString &caption, TFrm_DataModule &dm)
{
    return {.caption = caption,
            .field = Column::PersonelId,
            .shown =
                [&dm](const QVariant &id) {
                    return LookupEdit::shownText(dm.Tbl_Personel, Column::PersonelAdi, Column::Id,
                                                 id);
                },
            .editor = [&dm](QWidget *parent) -> QWidget * {
                return new LookupEdit(dm.Ds_Personel, Column::PersonelAdi, Column::Id, parent);
            }};
}
