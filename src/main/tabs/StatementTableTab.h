#pragma once

#include "MainWindowTab.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "main/StatementTable.h"
#include "ui/BandedGrid.h"

class QMenu;
class QPushButton;
class QToolButton;

// Main tab "Kart Hesap Kesim-Son Ödeme": the statement table (Tbl_Uyari) of every active card,
// its cut-off and due dates, open statement and limits, built anew in mode "Asıl ve Ek Kart"
// each time the tab is shown (its filter cleared first) and in either mode by its buttons.
// The menus of "Hesap Kesim" and "Son Ödeme " filter the rows by one of the two dates; a row
// click makes its card the selected card; "Yazdır" asks the main window to print the view.
class StatementTableTab : public MainWindowTab
{
    Q_OBJECT

public:
    StatementTableTab(AppContext &context, QWidget *parent);
    ~StatementTableTab() override;

    QString caption() const override;
    void shown() override;

    // Builds the table in a mode; the view's filter stays.
    void build(StatementTable::Mode mode);
    // Clears every condition of the view and sets one on a date column (HESAP_KESIM or
    // SON_ODEME); no condition for nothing.
    void filterDates(const QString &field, std::optional<BandedGrid::DateFilter> filter);

    Dataset Tbl_Uyari;
    DataSource Ds_Uyari{Tbl_Uyari};

    QPushButton *Btn_Asil_Ek = nullptr;
    QPushButton *Btn_Sadece_Asil = nullptr;
    QToolButton *Btn_Hesap_Kesim = nullptr;
    QToolButton *Btn_Son_Odeme = nullptr;
    QPushButton *Btn_Yazdir = nullptr;
    QMenu *pm_hesap_kesim = nullptr;
    QMenu *pm_son_odeme = nullptr;

signals:
    // "Yazdır": print the view as a cross table.
    void printRequested(BandedGrid &grid);
};
