#pragma once

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Rights.h"
#include "ledger/InstalmentPlan.h"
#include "ledger/Ledger.h"

#include <QDialog>

class AppContext;
class BandedGrid;
class QPushButton;
class VerticalGrid;

// The instalment window "Taksit Girişi": a purchase typed into a record kept in memory
// (Tbl_Taksit), its plan computed by "Taksitlendir" into a list kept in memory (Tbl_Taksit_Plan)
// where every due date and amount may be overwritten, and "&Tamam" writing one spending of the
// selected card per line, all lines and the raised instalment counter in one commit. In
// cancellation mode the lines are written negated as "TAKSİTLİ ALIŞVERİŞ İPTAL". Nothing reaches
// the database before "&Tamam"; "İ&ptal" closes the window and writes nothing. It is left only
// through these buttons, and is destroyed when it closes: every opening starts afresh.
class TFrm_Taksit_Giris : public QDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        Plan,         // "Taksit Girişi": "TAKSİTLİ ALIŞVERİŞ", amounts as listed
        Cancellation, // "Taksit İptal": "TAKSİTLİ ALIŞVERİŞ İPTAL", amounts negated
    };

    // Opens the category and staff lists; throws when one cannot be read, and no window opens.
    TFrm_Taksit_Giris(AppContext &context, Mode mode, QWidget *parent = nullptr);
    ~TFrm_Taksit_Giris() override;

    // The menu items "Taksit Girişi" and "Taksit İptal": the add right is checked first
    // ("Yetkiniz Yok !"), then the window opens modally over `parent` in its mode.
    static void taksitGirisi(AppContext &context, QWidget *parent);
    static void taksitIptal(AppContext &context, QWidget *parent);

    Mode mode() const { return m_mode; }

    // The purchase record and the plan list; never stored as such.
    Dataset Tbl_Taksit;
    Dataset Tbl_Taksit_Plan;
    DataSource Ds_Taksit_Plan{Tbl_Taksit_Plan};

    VerticalGrid *Grd_Taksit = nullptr;
    BandedGrid *Grd_Plan = nullptr;
    QPushButton *Btn_Taksitlendir = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

public slots:
    // Escape and the window manager do not close the window: only its buttons do.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static void execute(AppContext &context, QWidget *parent, GuardedAction action, Mode mode);
    void buildRecordGrid();
    void buildPlanGrid();
    void taksitlendir();
    void tamam();
    // The values still in the open editors go into the record and the list.
    void takeTypedValues();
    InstalmentPlan::Purchase purchase() const;
    Ledger::PlanRecord planRecord() const;
    QList<InstalmentPlan::Line> planLines() const;
    void showPlan(const QList<InstalmentPlan::Line> &lines);

    AppContext &m_context;
    Mode m_mode;
    // The lists this window opened, and closes again.
    bool m_openedCategories = false;
    bool m_openedStaff = false;
};
