#pragma once

#include <QDialog>
#include <functional>

class DataSource;
class QComboBox;
class QLabel;
class QListWidget;
class TFrm_DataModule_Rapor;

// "Çıktı Tasarla": a drive box, the folders of the folder shown with its name under them, the
// report templates (*.fr3) of that folder, and "Çıktı Tasarla" to open the designer on the
// chosen file (on an empty report while no file is chosen). Opens on the template folder.
class TFRMTANIMLIRAPOR : public QDialog
{
    Q_OBJECT

public:
    // `reports` and `selectedCard` (the card list's data source, linked to Fr_Rapor before the
    // designer opens) are not owned; both may be null.
    TFRMTANIMLIRAPOR(const QString &templateFolder, TFrm_DataModule_Rapor *reports,
                     DataSource *selectedCard, QWidget *parent = nullptr);

    // Shows the window modally over `parent` on `templateFolder` (Rapor/ beside the program).
    static void open(const QString &templateFolder, TFrm_DataModule_Rapor *reports,
                     DataSource *selectedCard, QWidget *parent);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    // The chosen file name, "*.fr3" until a file is clicked; kept when the folder changes.
    QString chosenFile() const { return m_chosen; }
    // The path "Çıktı Tasarla" opens: the folder shown and the chosen file name.
    QString designPath() const;

    // Opens the designer; replaced by tests, which cannot wait for a modal window.
    void setDesignerOpener(std::function<void(const QString &path)> opener)
    {
        m_opener = std::move(opener);
    }

private:
    void design();
    void fillDrives();

    TFrm_DataModule_Rapor *m_reports;
    DataSource *m_selectedCard;
    QString m_folder;
    QString m_chosen = QStringLiteral("*.fr3");
    QComboBox *m_drives;
    QListWidget *m_folders;
    QLabel *m_folderLabel;
    QListWidget *m_files;
    std::function<void(const QString &path)> m_opener;
};
