#pragma once

#include <QDialog>

class Program;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: the user chooses a company of the registry and gives a user name and a
// password. "Tamam" opens the company's database, starts the main window and closes the login;
// "İptal" and Escape close it without one, which ends the program. Creating the window creates
// the program's data modules; showing it opens the registry and fills in the remembered login.
class TFrm_Giris : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Giris(Program &program, QWidget *parent = nullptr);
    ~TFrm_Giris() override;

    QGroupBox *Grp_Giris = nullptr;
    QLabel *Img_Giris = nullptr;
    QComboBox *Cmb_Firma_Kodu = nullptr;
    QLineEdit *Edt_Kullanici_Adi = nullptr;
    QLineEdit *Edt_Sifre = nullptr;
    QCheckBox *Chk_Animsa = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;
    QLabel *Lbl_Yapimci = nullptr;
    QLabel *Lbl_Web = nullptr;
    QLabel *Lbl_Mail = nullptr;

    // "&Tamam": the whole login, inside the action guard.
    void tamam();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void fillOnShow();
    void logIn();

    Program &m_program;
    bool m_shownOnce = false;
};
