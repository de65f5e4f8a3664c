/*
 * Holds what every tab shares: the app context, the grid built by makeGrid and reported for
 * export, and a focus hook. The hook calls entered() when the keyboard focus crosses into the
 * visible tab from outside it. The default shown, entered and selectedCardChanged do nothing, so a
 * tab overrides only those it needs.
 */
#include "MainWindowTab.h"

#include "data/Columns.h"
#include "data/DataSource.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Messages.h"

#include <QApplication>

MainWindowTab::MainWindowTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    // Entering is the focus moving from a widget outside the tab to one inside it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A move between two widgets of the same tab does not count, and neither does focus
        // landing in a hidden tab.
        if (now && isAncestorOf(now) && !(old && isAncestorOf(old)) && isVisible())
            ActionGuard::run(this, [this] { entered(); });
    });
}

void MainWindowTab::selectedCardChanged(const std::optional<StatementCalendar::Period> &) {}

void MainWindowTab::shown() {}

void MainWindowTab::entered() {}

BandedGrid *MainWindowTab::exportGrid() const
{
    return m_grid;
}

BandedGrid *MainWindowTab::makeGrid(ListKind list, DataSource &source)
{
    m_grid = new BandedGrid(this);
    // A list reading on in the background reports a failure of its own.
    connect(&source.dataset(), &Dataset::fetchFailed, this,
            [this](const QString &text) { Messages::error(this, text); });
    // The object name is "Grid_" followed by the list definition's name.
    m_grid->setObjectName(QStringLiteral("Grid_%1").arg(ListDefinitions::of(list).name));
    ListDefinitions::apply(*m_grid, source, list);
    return m_grid;
}

void MainWindowTab::selectCard(const QVariant &cardId)
{
    Dataset &cards = m_context.company().Tbl_Kredi_Karti;
    // A closed card list or a null id leaves the selected card unchanged.
    if (cards.isOpen() && !cardId.isNull())
        cards.locate(Column::Id, cardId);
}
