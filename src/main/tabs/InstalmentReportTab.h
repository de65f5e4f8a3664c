#pragma once

#include "MainWindowTab.h"

class QPushButton;
class QSpinBox;

// Main tab "Kart Taksit Raporu": the instalments of every card month by month over a year,
// from the company database's procedure SP_TAKSIT_AYLIK into the shared dataset Tbl_Rapor.
// Showing the tab sets the year to the current one and lists it; "Listele" lists the year in
// the box. Other features reuse Tbl_Rapor, after which the grid is empty until listed again.
class InstalmentReportTab : public MainWindowTab
{
    Q_OBJECT

public:
    InstalmentReportTab(AppContext &context, QWidget *parent);

    QString caption() const override;
    void shown() override;

    QSpinBox *Edt_Yil = nullptr;
    QPushButton *Btn_Listele = nullptr;

    // Lists the year in the box.
    void listele();
};
