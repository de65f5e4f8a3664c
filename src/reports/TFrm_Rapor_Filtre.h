#pragma once

#include "calendar/StatementCalendar.h"
#include "data/Dataset.h"
#include "reports/ReportMenu.h"

#include <QDialog>

class AppContext;
class QPushButton;
class VerticalGrid;

// The report filter window "Rapor": the period of the card statement, the general movements
// report and the general totals report, as "Başlangıç Tarihi" and "Bitiş Tarihi" in a two-row
// grid whose focused row always has its editor open. "&Raporla" runs the report of the report
// kind for these dates and closes the window; "İ&ptal" closes it without a report. While it
// is open the report module answers the report variables (the filter-active flag). Created
// for each use and destroyed when it closes.
class TFrm_Rapor_Filtre : public QDialog
{
    Q_OBJECT

public:
    // `spendingPeriod` is the period in the main window's spending list, which the card
    // statement starts from.
    TFrm_Rapor_Filtre(AppContext &context, const StatementCalendar::Period &spendingPeriod,
                      QWidget *parent = nullptr);
    ~TFrm_Rapor_Filtre() override;

    // The menu items "Kart Hesap Ekstresi", "Genel Hareket Raporu" and "Genel Toplam Raporu":
    // with the user's right, sets the report kind and opens the window modally over `parent`.
    static void execute(AppContext &context, ReportMenu::FilterKind kind,
                        const StatementCalendar::Period &spendingPeriod, QWidget *parent);

    // The two values, each a date or empty.
    Dataset Tbl_Filtre;
    VerticalGrid *Grd_Filtre = nullptr;
    QPushButton *Btn_Iptal = nullptr;
    QPushButton *Btn_Raporla = nullptr;

    QVariant startDate() const;
    QVariant endDate() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void raporla();

    AppContext &m_context;
    StatementCalendar::Period m_spendingPeriod;
    bool m_shownOnce = false;
};
