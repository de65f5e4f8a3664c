#pragma once

#include "MainWindowTab.h"

class PeriodFilter;

// A tab whose list is queried over a period of dates or whole: the period group at its top,
// "Sorgula" querying the period in the boxes and "Tümünü Listele" the whole list, each inside
// the action guard. A selected-card change puts the card's list period into the boxes.
class PeriodListTab : public MainWindowTab
{
    Q_OBJECT

public:
    // `title` is the period group's caption.
    PeriodListTab(AppContext &context, const QString &title, QWidget *parent);

    void selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod) override;

    PeriodFilter *Grp_Tarih = nullptr;

protected:
    // The list for a period, or the whole list; nothing while the card list is closed.
    virtual void query(const std::optional<StatementCalendar::Period> &period) = 0;
};
