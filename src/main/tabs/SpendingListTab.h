#pragma once

#include "PeriodListTab.h"

class OperationsGroup;
class QPushButton;

// Inner tab "Harcama Listesi": the selected card's spendings (Tbl_Kart_Harcama) over the
// period of value dates in its group " Hesap Kesim Tarih Aralığı ". Querying the list also
// queries the category distribution of the left panel (Tbl_Kart_Dagilim) for the same period.
// At every selected-card change the boxes take the card's list period and both are queried.
// Left of the period group: the spending operations and "Harcama Aktar Excel'den".
class SpendingListTab : public PeriodListTab
{
    Q_OBJECT

public:
    SpendingListTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod) override;

    OperationsGroup *Grp_Islemler = nullptr;
    QPushButton *Btn_Harcama_Aktar = nullptr;

protected:
    void query(const std::optional<StatementCalendar::Period> &period) override;

private:
    void connectOperations();
};
