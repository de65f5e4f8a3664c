#pragma once

#include "PeriodListTab.h"

class OperationsGroup;

// Inner tab "Ödeme Listesi": the selected card's payments (Tbl_Kart_Odeme) over the period of
// transaction dates in its group " İşlem Tarih Aralığı ". A selected-card change sets the boxes
// to the card's list period but does not query: the list keeps the statement it last ran.
// Left of the period group: the payment operations.
class PaymentListTab : public PeriodListTab
{
    Q_OBJECT

public:
    PaymentListTab(AppContext &context, QWidget *parent);

    QString caption() const override;

    OperationsGroup *Grp_Islemler = nullptr;

protected:
    void query(const std::optional<StatementCalendar::Period> &period) override;

private:
    void connectOperations();
};
