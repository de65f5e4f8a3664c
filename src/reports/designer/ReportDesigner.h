#pragma once

#include "DesignDocument.h"

#include <QMainWindow>

class QComboBox;
class TFrm_DataModule_Rapor;

namespace Reports {
class Report;
}

namespace Reports::Designer {

class DataTree;
class DesignCanvas;
class PropertyInspector;

// The report designer: the page canvas with rulers, the data tree, the property inspector,
// and the commands of the menus and tool bars, all on one DesignDocument with undo and redo.
// Saving writes the template back to its file (or asks for a name for a new report).
class ReportDesigner : public QMainWindow
{
    Q_OBJECT

public:
    // `module` (not owned, may be null) gives the data tree its data sets and the preview its
    // data; `templateFolder` adds the fields other templates read.
    ReportDesigner(TFrm_DataModule_Rapor *module, const QString &templateFolder,
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // A missing file (or a pattern such as "*.fr3") gives an empty report with the defaults,
    // which "Kaydet" asks a name for. A broken file throws ReportError.
    void openFile(const QString &fileName);
    void setTemplate(const ReportTemplate &reportTemplate, const QString &fileName);

    DesignDocument *document() const { return m_document; }
    DesignCanvas *canvas() const { return m_canvas; }
    PropertyInspector *inspector() const { return m_inspector; }
    DataTree *dataTree() const { return m_dataTree; }
    // The command of that object name ("kaydet", "geriAl", "metinEkle", ...).
    QAction *command(const QString &name) const;

    // False when the user cancelled or the file could not be written (after a message).
    bool save();
    bool saveAs();
    void preview();
    // True once the template was saved in this window.
    bool wasSaved() const { return m_saved; }

    // Shows the designer modally; returns when it closes.
    void exec();

    // Opens the designer on a template file, modally, with the module's data; true when the
    // template was saved. The preview's "Düzenle" and the design window come here.
    static bool openTemplate(const QString &fileName, TFrm_DataModule_Rapor *module,
                             QWidget *parent = nullptr);
    // Edits the template a report holds; when saved, the report gets the saved template.
    static bool editReport(Report &report, TFrm_DataModule_Rapor *module,
                           QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCommands();
    void updateTitle();
    void refreshData();

    TFrm_DataModule_Rapor *m_module;
    QString m_templateFolder;
    DesignDocument *m_document;
    DesignCanvas *m_canvas;
    PropertyInspector *m_inspector;
    DataTree *m_dataTree;
    QComboBox *m_zoom = nullptr;
    DesignerData m_data;
    bool m_saved = false;
};

} // namespace Reports::Designer
