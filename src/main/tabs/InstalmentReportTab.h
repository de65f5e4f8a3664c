#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Taksit Raporu": the instalments of every card month by month over a year.
class InstalmentReportTab : public MainWindowTab
{
    Q_OBJECT

public:
    InstalmentReportTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
