#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Harcamaları Tümü": the spendings of every active card (Tbl_Harcamalar).
class AllSpendingsTab : public MainWindowTab
{
    Q_OBJECT

public:
    AllSpendingsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
