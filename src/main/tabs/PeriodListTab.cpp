/*
 * Lays out a flowing strip holding the period group above the tab's grid. It routes "Sorgula" to
 * the derived query with the boxes' period, and "Tümünü Listele" with no period, each under the
 * action guard. A selected-card change only fills the boxes and queries nothing.
 */
#include "PeriodListTab.h"

#include "PeriodFilter.h"
#include "ui/ActionGuard.h"
#include "ui/BandedGrid.h"
#include "ui/FlowLayout.h"

#include <QVBoxLayout>

PeriodListTab::PeriodListTab(AppContext &context, const QString &title, ListKind list,
                             DataSource &source, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_strip = new FlowLayout(nullptr, 6);
    Grp_Tarih = new PeriodFilter(title, this);
    m_strip->addWidget(Grp_Tarih);
    layout->addLayout(m_strip);
    layout->addWidget(makeGrid(list, source), 1);

    connect(Grp_Tarih, &PeriodFilter::queryRequested, this,
            [this](const StatementCalendar::Period &period) {
                ActionGuard::run(this, [&] { query(period); });
            });
    // The whole list is query(std::nullopt), with no date bounds at all.
    connect(Grp_Tarih, &PeriodFilter::allRequested, this,
            ActionGuard::wrap(this, [this] { query(std::nullopt); }));
}

void PeriodListTab::selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod)
{
    Grp_Tarih->setPeriod(listPeriod);
}
