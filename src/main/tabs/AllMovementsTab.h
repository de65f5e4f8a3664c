#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Hareketleri Tümü": the movements of every active card (Tbl_Kart_Hareketleri),
// by card and date, with a running balance over the whole list. Read anew each time the tab is
// shown; empty until then.
class AllMovementsTab : public MainWindowTab
{
    Q_OBJECT

public:
    AllMovementsTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void shown() override;
};
