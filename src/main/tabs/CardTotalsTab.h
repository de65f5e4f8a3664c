#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Toplam Raporu": the spendings, payments, balance and open limit of every
// active card that has movements, computed when the tab is shown or entered. A row click makes
// its card the selected card.
class CardTotalsTab : public MainWindowTab
{
    Q_OBJECT

public:
    CardTotalsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void shown() override;
    void entered() override;
};
