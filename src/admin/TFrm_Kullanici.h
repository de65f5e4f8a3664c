#pragma once

#include <QDialog>

class AppContext;
class BandedGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class RecordEditing;
class TFrm_DataModule_Firma;
class VerticalGrid;

// The users window: the list of users of the registry and a form for one user's name,
// password and rights. Browsing shows the list; "Kullanıcı Ekle" and "Kullanıcı Değiştir"
// enable the form, "Tamam" stores and commits, "İptal" rolls back. A save re-reads the
// logged-in user, so that a right of their own changed here applies at the next check. The
// window is left only through "Kapat", and is destroyed when it closes.
class TFrm_Kullanici : public QDialog
{
    Q_OBJECT

public:
    // Opens Tbl_Kullanici; throws when it cannot be read, and no window opens.
    explicit TFrm_Kullanici(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Kullanici() override;

    // Creates the window and shows it modally over `parent`; the caller checks the rights.
    static void execute(AppContext &context, QWidget *parent);

    QTabWidget *Pc_Kullanici = nullptr;
    BandedGrid *Grd_Kullanici_Listesi = nullptr;
    VerticalGrid *Grd_Kullanici_Tanimlari = nullptr;
    QPushButton *Btn_Kullanici_Ekle = nullptr;
    QPushButton *Btn_Kullanici_Degistir = nullptr;
    QPushButton *Btn_Kullanici_Sil = nullptr;
    QPushButton *Btn_Kapat = nullptr;
    QLabel *Lbl_Not = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

    // Whether the form is enabled for an add or a change.
    bool isEditing() const;

public slots:
    // Escape and the window manager do not close the window: only "Kapat" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildListPage();
    QWidget *buildFormPage();
    void kullaniciEkle();
    void kullaniciDegistir();
    void kullaniciSil();
    void kapat();
    void showEditing(bool editing);

    AppContext &m_context;
    TFrm_DataModule_Firma &m_dm;
    RecordEditing *m_editing = nullptr;
};
