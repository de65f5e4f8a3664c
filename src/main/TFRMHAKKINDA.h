#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the product's name and version, the maker's contact details, the program's
// licence and the libraries it uses with theirs. Modal; destroyed when closed.
class TFRMHAKKINDA : public QDialog
{
    Q_OBJECT

public:
    explicit TFRMHAKKINDA(QWidget *parent = nullptr);

    // Creates the box, shows it modally over `parent` and returns when it is closed.
    static void execute(QWidget *parent);

    QLabel *Lbl_Urun = nullptr;
    QLabel *Lbl_Surum = nullptr;
    QLabel *Lbl_Firma = nullptr;
    QLabel *Lbl_Web = nullptr;
    QLabel *Lbl_Mail = nullptr;
    QLabel *Lbl_Lisans = nullptr;       // the program's licence
    QLabel *Lbl_Kutuphaneler = nullptr; // "Lisanslar": each library and its licence
    QPushButton *Btn_Tamam = nullptr;
};
