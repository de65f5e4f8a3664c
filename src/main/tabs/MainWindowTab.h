#pragma once

#include "calendar/StatementCalendar.h"
#include "main/ListDefinitions.h"

#include <QWidget>
#include <optional>

class AppContext;
class BandedGrid;
class DataSource;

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
    // The tab was shown.
    virtual void shown();
    // The keyboard focus moved into the tab from outside it.
    virtual void entered();
    // The grid "Excel'le Aktar" exports while this tab shows; null when it has none.
    virtual BandedGrid *exportGrid() const;

protected:
    // The tab's list grid with the columns and look of its list.
    BandedGrid *makeGrid(ListKind list, DataSource &source);
    // Makes the card of a row (its KART_ID) the main window's selected card.
    void selectCard(const QVariant &cardId);

    AppContext &m_context;
    BandedGrid *m_grid = nullptr;
};
