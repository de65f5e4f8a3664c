#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the product's name and version and the maker's contact details. Modal;
// destroyed when closed.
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
    QPushButton *Btn_Tamam = nullptr;
};
