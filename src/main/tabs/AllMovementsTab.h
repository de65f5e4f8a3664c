#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Hareketleri Tümü": the movements of every active card (Tbl_Kart_Hareketleri),
// with a running balance over the whole list.
class AllMovementsTab : public MainWindowTab
{
    Q_OBJECT

public:
    AllMovementsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
