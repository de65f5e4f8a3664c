#pragma once

#include "ledger/SpendingImport.h"

#include <QDialog>
#include <QString>
#include <array>

class AppContext;
class QLabel;
class QPushButton;
class SpinEdit;

// The import window "Excel'den Veri Al": which worksheet column holds which spending field and
// which rows to take; "Excel'den Aktar" asks for a file and imports its first worksheet's rows
// as spendings of the selected card (SpendingImport), all in one commit. A refused import keeps
// the window open and nothing of it stored. The window is destroyed when it closes: every
// opening starts from the start values.
class TFrm_HarcamaExcel : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_HarcamaExcel(AppContext &context, QWidget *parent = nullptr);

    // The main window's button "Harcama Aktar Excel'den": the add right ("Yetkiniz Yok !"),
    // then an active card ("Tanımlı Kart Yok !"), then the window, modally over `parent`.
    static void execute(AppContext &context, QWidget *parent);

    // The file dialog's filters, the first one that of .xls workbooks.
    static QStringList fileFilters();

    SpendingImport::Settings settings() const;

    QLabel *Lbl_Baslik = nullptr;
    QLabel *Lbl_Not = nullptr;
    // The eight column numbers in the order of SpendingImport::fields().
    std::array<SpinEdit *, SpendingImport::fieldCount> Spn_Kolon{};
    SpinEdit *Spn_Baslangic = nullptr;
    SpinEdit *Spn_Bitis = nullptr;
    QPushButton *Btn_Aktar = nullptr;
    QPushButton *Btn_Kapat = nullptr;

    // "Excel'den Aktar".
    void aktar();

protected:
    // Enter and Return move from a field to the next control, as Tab does, and press the button
    // that has the focus: from the last row number on, Enter reaches "Excel'den Aktar".
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString chooseFile();

    AppContext &m_context;
};
