#pragma once

#include "MainWindowTab.h"

// Inner tab "Seçili Kart Kalan Taksit": the selected card's spendings valued on or after the
// spending list's to date (Tbl_Kalan_Taksit).
class RemainingInstalmentsTab : public MainWindowTab
{
    Q_OBJECT

public:
    RemainingInstalmentsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
