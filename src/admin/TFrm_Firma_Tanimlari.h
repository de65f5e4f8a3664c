#pragma once

#include "data/Settings.h"

#include <QDialog>
#include <QString>

class BandedGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class TFrm_DataModule_Firma;
class VerticalGrid;

// The companies window: the list of FIRMA_TANIM and an editor for one company. Adding a company
// copies the template database into the data folder under a new file stem and records the stem
// in DATA_YOL. Companies are never deleted. Modal; destroyed when closed through "Kapat".
class TFrm_Firma_Tanimlari : public QDialog
{
    Q_OBJECT

public:
    enum class EditMode
    {
        Add,
        Change
    };

    // `settings` names the Db_Ayar.ini whose data folder is read each time the window is shown.
    // Opens Tbl_Firma_Tanim; throws fb::Error when it cannot be read.
    TFrm_Firma_Tanimlari(TFrm_DataModule_Firma &dm, const Settings &settings,
                         QWidget *parent = nullptr);
    ~TFrm_Firma_Tanimlari() override;

    // Creates the window and shows it modally over `parent`; the caller checks the rights.
    static void execute(TFrm_DataModule_Firma &dm, const Settings &settings, QWidget *parent);

    // The data folder read from Db_Ayar.ini when the window was last shown.
    const QString &dataFolder() const { return m_dataFolder; }
    EditMode editMode() const { return m_editMode; }

    QTabWidget *PageControl = nullptr;
    BandedGrid *Grid_Firma = nullptr;
    VerticalGrid *Grid_Firma_Tanim = nullptr;
    QLabel *Lbl_Uyari = nullptr;
    QPushButton *Btn_Firma_Ekle = nullptr;
    QPushButton *Btn_Firma_Degistir = nullptr;
    QPushButton *Btn_Kapat = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

public slots:
    // The window is left only through "Kapat": Escape does nothing.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;

private:
    void firmaEkle();
    void firmaDegistir();
    void tamam();
    void iptal();
    void kapat();

    void beginEditing();
    void endEditing();
    void reopen();
    QString copyTemplate();

    TFrm_DataModule_Firma &m_dm;
    Settings m_settings;
    QString m_dataFolder;
    EditMode m_editMode = EditMode::Add;
};
