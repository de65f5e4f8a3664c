#pragma once

#include "EntryWindow.h"
#include "data/Rights.h"

class LookupEdit;

// "Kredi Kartı : Ödeme Girişi": one payment towards the selected card, begun from a menu item of
// "Ödeme Ekle" or opened for a change by "Ödeme Güncelle". The bank rows show for payments
// through a bank (kinds 2 to 5), the branch for all but card payments, the account number for
// account payments and transfers, the paying card's name, number and holder for card payments
// (kind 5). Choosing a bank stores the payment at once, still uncommitted, and shows the bank's
// branch and account number.
class TFrm_Kart_Odeme : public EntryWindow
{
    Q_OBJECT

public:
    TFrm_Kart_Odeme(AppContext &context, Ledger &ledger, QWidget *parent);

    // The payment list's commands. Each tests its right first.
    static void odemeEkle(AppContext &context, GuardedAction action, const QString &movementType,
                          QWidget *parent);
    static void odemeGuncelle(AppContext &context, QWidget *parent);
    static void odemeSil(AppContext &context, QWidget *parent);

protected:
    void confirmEntry() override;

private:
    void bankaSecildi(const QVariant &bankId);
};
