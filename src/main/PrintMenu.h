#pragma once

#include "calendar/StatementCalendar.h"

#include <QMenu>
#include <functional>

class AppContext;

// The report menu of the main window's "Yazdır": the seven reports of the selected card and of
// every card, each behind the right YAZDIR, and "Çıktı Tasarla", open to every user. The card
// statement and the two general reports ask for their period in the filter window first.
class PrintMenu : public QMenu
{
    Q_OBJECT

public:
    // `spendingPeriod` gives the period in the spending list's boxes when a report needs it.
    PrintMenu(AppContext &context, std::function<StatementCalendar::Period()> spendingPeriod,
              QWidget *parent);

    QAction *Mn_Harcama_Listesi = nullptr;
    QAction *Mn_Odeme_Listesi = nullptr;
    QAction *Mn_Kart_Hesap_Ekstresi = nullptr;
    QAction *Mn_Taksit_Genel_Rapor = nullptr;
    QAction *Mn_Aylik_Odenecek_Taksit = nullptr;
    QAction *Mn_Genel_Hareket_Raporu = nullptr;
    QAction *Mn_Genel_Toplam_Raporu = nullptr;
    QAction *Mn_Cikti_Tasarla = nullptr;

private:
    QAction *item(const QString &caption, std::function<void()> action);
    QWidget *owner() const;

    AppContext &m_context;
    std::function<StatementCalendar::Period()> m_spendingPeriod;
};
