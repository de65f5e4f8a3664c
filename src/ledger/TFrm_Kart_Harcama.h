#pragma once

#include "EntryWindow.h"
#include "data/Rights.h"

// "Kredi Kartı : Harcama Girişi": one spending of the selected card, begun from a menu item of
// "Harcama Ekle" or opened for a change by "Harcama Güncelle". The rows shown and the window's
// height follow the entry kind: every row for purchases and cancellations (kinds 1 and 6), the
// date, amount, description and staff for cash advances, interest, penalties and other
// spendings (kinds 2 to 5), every row for a spending of no known type.
class TFrm_Kart_Harcama : public EntryWindow
{
    Q_OBJECT

public:
    // The window over the entry the ledger holds (begun or in update mode).
    TFrm_Kart_Harcama(AppContext &context, Ledger &ledger, QWidget *parent);

    // The spending list's commands. Each tests its right first.
    // A menu item of "Harcama Ekle" other than the instalment ones: begins a spending of the
    // item's movement type and opens the window.
    static void harcamaEkle(AppContext &context, GuardedAction action, const QString &movementType,
                            QWidget *parent);
    // "Harcama Güncelle": the focused spending in the window; nothing when the list is empty.
    static void harcamaGuncelle(AppContext &context, QWidget *parent);
    // "Harcama Sil": the focused spending after a question; a row of an instalment plan asks
    // whether the whole plan goes.
    static void harcamaSil(AppContext &context, QWidget *parent);

protected:
    void confirmEntry() override;
};
