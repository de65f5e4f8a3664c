#pragma once

#include "MainWindowTab.h"

class PeriodFilter;
class FlowLayout;

// A tab whose list is queried over a period of dates or whole: a strip with the period group
// (after whatever the tab puts before it) above the list's grid; "Sorgula" queries the period
// in the boxes and "Tümünü Listele" the whole list, each inside the action guard. A
// selected-card change puts the card's list period into the boxes.
class PeriodListTab : public MainWindowTab
{
    Q_OBJECT

public:
    // `title` is the period group's caption.
    PeriodListTab(AppContext &context, const QString &title, ListKind list, DataSource &source,
                  QWidget *parent);

    void selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod) override;

    PeriodFilter *Grp_Tarih = nullptr;

protected:
    // The list for a period, or the whole list; nothing while the card list is closed.
    virtual void query(const std::optional<StatementCalendar::Period> &period) = 0;

    // The strip above the grid; tabs insert their groups before the period group. What does not
    // fit the tab's width goes on to a second row rather than over its neighbours.
    FlowLayout *m_strip = nullptr;
};
