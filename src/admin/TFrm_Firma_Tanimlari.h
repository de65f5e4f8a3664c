#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class BandedGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class RecordEditing;
class TFrm_DataModule_Firma;
class VerticalGrid;

// The companies window: the list of FIRMA_TANIM and an editor for one company. Adding a company
// copies the template database into the data folder under a new file stem and records the stem
// in DATA_YOL. Companies are never deleted. "Yedekle" writes a backup of the focused company to
// a file and "Geri Yükle" restores a backup as a new company (CompanyBackup), both for
// administrators. Modal; destroyed when closed through "Kapat". The folder of the last backup
// written or restored is remembered in Acilis.ini (section YEDEK, key KLASOR) for the next one.
class TFrm_Firma_Tanimlari : public QDialog
{
    Q_OBJECT

public:
    enum class EditMode
    {
        Add,
        Change
    };

    // The data folder is read from the context's Db_Ayar.ini each time the window is shown.
    // Opens Tbl_Firma_Tanim; throws when it cannot be read, and no window opens.
    explicit TFrm_Firma_Tanimlari(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Firma_Tanimlari() override;

    // Creates the window and shows it modally over `parent`; the caller checks the rights.
    static void execute(AppContext &context, QWidget *parent);

    // The data folder read from Db_Ayar.ini when the window was last shown.
    const QString &dataFolder() const { return m_dataFolder; }
    // Add while the row edited is the one "Firma Ekle" began, Change otherwise.
    EditMode editMode() const;
    // Whether the form is enabled for an add or a change.
    bool isEditing() const;

    QTabWidget *PageControl = nullptr;
    BandedGrid *Grid_Firma = nullptr;
    VerticalGrid *Grid_Firma_Tanim = nullptr;
    QLabel *Lbl_Uyari = nullptr;
    QPushButton *Btn_Firma_Ekle = nullptr;
    QPushButton *Btn_Firma_Degistir = nullptr;
    QPushButton *Btn_Yedekle = nullptr;
    QPushButton *Btn_Geri_Yukle = nullptr;
    QPushButton *Btn_Kapat = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

public slots:
    // Escape (and a close box the window manager draws) goes through "Kapat", with its question
    // while a company is being added or changed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildListPage();
    QWidget *buildFormPage();
    void firmaEkle();
    void firmaDegistir();
    void tamam();
    void kapat();
    void yedekle();
    void geriYukle();
    void showEditing(bool editing);
    void widenToList();
    void storeDatabaseStem(QString &pending);
    QString backupFolder() const;
    void rememberBackupFolder(const QString &file);

    AppContext &m_context;
    TFrm_DataModule_Firma &m_dm;
    RecordEditing *m_editing = nullptr;
    QString m_dataFolder;
};
