#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Toplam Raporu": the spendings, payments, balance and open limit of every
// active card.
class CardTotalsTab : public MainWindowTab
{
    Q_OBJECT

public:
    CardTotalsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
