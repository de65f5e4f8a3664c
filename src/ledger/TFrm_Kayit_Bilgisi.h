#pragma once

#include <QDialog>

class Dataset;
class QPushButton;
class VerticalGrid;

// "Kullanıcı Kayıt Bilgisi": who entered the focused spending or payment and when, and who
// changed it last and when, as the entry windows stamped them. It shows the source list's
// current row as it is when the window opens (four empty rows for an empty list) and changes
// nothing. Neither opening tests a right.
class TFrm_Kayit_Bilgisi : public QDialog
{
    Q_OBJECT

public:
    // `source` is the spending list or the payment list.
    TFrm_Kayit_Bilgisi(Dataset &source, QWidget *parent);

    static void execute(Dataset &source, QWidget *parent);

    VerticalGrid *Grd_Kayit_Bilgisi = nullptr;
    QPushButton *Btn_Tamam = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
