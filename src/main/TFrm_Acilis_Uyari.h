#pragma once

#include "OpeningWarnings.h"

#include <QDialog>

class AppContext;
class QCheckBox;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class TFrm_DataModule;

// The opening warnings window "Hesap Kesim ve Son Ödeme Günü Gelen Kartlar": the active cards
// whose due date is today, and on a second tab those whose cut-off date is today. A click on a
// row makes its card the selected card. The check box decides whether the window opens at
// start-up; closing the window writes it to Acilis.ini. Modal; destroyed when closed.
class TFrm_Acilis_Uyari : public QDialog
{
    Q_OBJECT

public:
    // Builds the list from the database as of the context's today; the start-up switch is
    // Acilis.ini of the context's settings.
    explicit TFrm_Acilis_Uyari(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Acilis_Uyari() override;

    // Creates the window, shows it modally over `parent` and returns when it is closed.
    static void execute(AppContext &context, QWidget *parent);

    // Closing in any way (Kapat, the close box, Escape) writes the check box to Acilis.ini.
    void done(int result) override;

    QTabWidget *PageControl = nullptr;
    QCheckBox *Chk_Acilis = nullptr;
    QPushButton *Btn_Kapat = nullptr;
    // The grids of tab 0 (due today) and tab 1 (cut off today). Qt::UserRole of a row gives
    // its card's ID.
    QTableView *Grid_Son_Odeme = nullptr;
    QTableView *Grid_Hesap_Kesim = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableView *gridOf(OpeningWarnings::Tab tab) const;
    // Shows in the tab's grid the cards whose date for that tab is today.
    void filter(OpeningWarnings::Tab tab);
    void selectCard(const QModelIndex &index);

    AppContext &m_context;
    TFrm_DataModule &dm;
    QList<OpeningWarnings::Row> m_rows;
    bool m_written = false;
};
