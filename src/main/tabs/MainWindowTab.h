#pragma once

#include "calendar/StatementCalendar.h"

#include <QWidget>
#include <optional>

class AppContext;
class BandedGrid;

// One tab of the main window, inner or main. A tab owns its grid, its period boxes and its
// buttons; the frame (TFRMANAFORM) tells it when the selected card changes and when the tab
// is shown, and asks it for the grid that "Excel'le Aktar" exports. The rows come from the
// company module's datasets, through the queries of the main window's rules.
class MainWindowTab : public QWidget
{
    Q_OBJECT

public:
    MainWindowTab(AppContext &context, QWidget *parent);

    // The caption of the tab.
    virtual QString caption() const = 0;
    // The selected card changed; `listPeriod` is its list period (previous to next cut-off
    // date), nothing for a card without a usable cut-off day. The frame calls the tabs in the
    // order of the selected-card change: the period boxes are set before a list is queried.
    virtual void selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod);
    // The tab was shown or entered.
    virtual void shown();
    // The grid "Excel'le Aktar" exports while this tab shows; null when it has none.
    virtual BandedGrid *exportGrid() const;

protected:
    AppContext &m_context;
};
