#pragma once

#include "MainWindowTab.h"

// Inner tab "Seçili Kart Hareketler": the selected card's movements (Tbl_Kart_Hareket) in movement
// order, with a running balance. Read anew each time the tab is shown or entered; between
// those it follows the selected card by itself. Empty until first shown.
class CardMovementsTab : public MainWindowTab
{
    Q_OBJECT

public:
    CardMovementsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void shown() override;
    void entered() override;
};
