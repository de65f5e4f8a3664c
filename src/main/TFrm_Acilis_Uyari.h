#pragma once

#include "OpeningWarnings.h"
#include "data/Settings.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TFrm_DataModule;

// The opening warnings window "Hesap Kesim ve Son Ödeme Günü Gelen Kartlar": the active cards
// whose due date is today, and on a second tab those whose cut-off date is today. A click on a
// row makes its card the selected card. The check box decides whether the window opens at
// start-up; closing the window writes it to Acilis.ini. Modal; destroyed when closed.
class TFrm_Acilis_Uyari : public QDialog
{
    Q_OBJECT

public:
    // Builds the list from the database as of `today` (the current date when invalid).
    TFrm_Acilis_Uyari(TFrm_DataModule &dm, const Settings &settings, QWidget *parent = nullptr,
                      const QDate &today = {});
    ~TFrm_Acilis_Uyari() override;

    // Creates the window, shows it modally over `parent` and returns when it is closed.
    static void execute(TFrm_DataModule &dm, const Settings &settings, QWidget *parent,
                        const QDate &today = {});
    // The open window, or null.
    static TFrm_Acilis_Uyari *instance();

    QTabWidget *PageControl = nullptr;
    QCheckBox *Chk_Acilis = nullptr;
    QPushButton *Btn_Kapat = nullptr;
};
