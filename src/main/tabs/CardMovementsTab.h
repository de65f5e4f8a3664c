#pragma once

#include "MainWindowTab.h"

// Inner tab "Seçili Kart Hareketler": the selected card's movements (Tbl_Kart_Hareket) in movement
// order, with a running balance.
class CardMovementsTab : public MainWindowTab
{
    Q_OBJECT

public:
    CardMovementsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
