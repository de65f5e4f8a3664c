#pragma once

#include "ReferenceLists.h"
#include "data/Rights.h"
#include "ui/GridColumn.h"

#include <QDialog>
#include <vector>

class AppContext;
class BandedGrid;
class QPushButton;
class RecordEditing;
class TFrm_DataModule;

// The design the bank, staff and category windows share (TFrm_Banka, TFrm_Personel, TFrm_Nevi):
// the list in a grid edited in place, its rows in the order they were made; an add and a delete
// button at the left, a save and a cancel button at the right. Adding stores a new row at once
// and puts the cursor in its name; deleting asks first, and refuses a row that spendings or
// payments still use; saving checks the names and commits; cancelling rolls back everything
// done since the window opened. The window has no close box: it is left through its save or
// cancel button. Its list is open while it lives.
class ReferenceListWindow : public QDialog
{
    Q_OBJECT

public:
    ~ReferenceListWindow() override;

    ReferenceList list() const { return m_config.list; }

    BandedGrid *Grid = nullptr;
    QPushButton *Btn_Ekle = nullptr;
    QPushButton *Btn_Sil = nullptr;
    QPushButton *Btn_Kaydet = nullptr; // "&Tamam" in the category window
    QPushButton *Btn_Iptal = nullptr;

public slots:
    // Escape and the window manager do not close the window: only its buttons do.
    void reject() override;

protected:
    // What makes one window of the three.
    struct Config
    {
        ReferenceList list;
        QString caption;
        // The visible columns, the name first; a hidden ID column orders the rows.
        std::vector<GridColumn> columns;
        QString addButton;
        QString deleteButton;
        QString saveButton;
        GuardedAction add;
        GuardedAction remove;
        QString emptyName; // shown when a row's name is empty
        QString sameName;  // shown when two rows share a name, where names must differ
        QSize size;        // the designed size; the window grows to its content
    };

    // Opens the list; throws when it cannot be read, and no window opens.
    ReferenceListWindow(AppContext &context, Config config, QWidget *parent);

    TFrm_DataModule &module() const { return m_dm; }

private:
    void ekle();
    void sil();
    void kaydet();
    void iptal();
    bool namesAreSound();
    // Puts the cursor in the name of the row with this key, showing it if a filter hid it.
    void focusName(const QVariant &key);

    AppContext &m_context;
    TFrm_DataModule &m_dm;
    Config m_config;
    RecordEditing *m_editing = nullptr;
};
