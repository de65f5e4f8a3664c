#pragma once

#include "MainWindowTab.h"

#include <functional>

// Inner tab "Seçili Kart Kalan Taksit": the selected card's spendings valued on or after the
// spending list's to date (Tbl_Kalan_Taksit). Queried when the tab is shown, from the date in
// the spending list's to box at that moment; between showings it follows the selected card
// with the date it was built with.
class RemainingInstalmentsTab : public MainWindowTab
{
    Q_OBJECT

public:
    // `fromDate` gives the spending list's to date.
    RemainingInstalmentsTab(AppContext &context, std::function<QDate()> fromDate, QWidget *parent);

    QString caption() const override;
    void shown() override;

private:
    std::function<QDate()> m_fromDate;
};
