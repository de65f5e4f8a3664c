#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Harcamaları Tümü": the spendings of every active card (Tbl_Harcamalar) by card,
// date and spending. Read anew each time the tab is shown; empty until then.
class AllSpendingsTab : public MainWindowTab
{
    Q_OBJECT

public:
    AllSpendingsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void shown() override;
};
