#include "PeriodListTab.h"

#include "PeriodFilter.h"
#include "ui/ActionGuard.h"

#include <QVBoxLayout>

PeriodListTab::PeriodListTab(AppContext &context, const QString &title, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    Grp_Tarih = new PeriodFilter(title, this);
    layout->addWidget(Grp_Tarih);
    layout->addStretch(1);

    connect(Grp_Tarih, &PeriodFilter::queryRequested, this,
            [this](const StatementCalendar::Period &period) {
                ActionGuard::run(this, [&] { query(period); });
            });
    connect(Grp_Tarih, &PeriodFilter::allRequested, this,
            ActionGuard::wrap(this, [this] { query(std::nullopt); }));
}

void PeriodListTab::selectedCardChanged(const std::optional<StatementCalendar::Period> &listPeriod)
{
    Grp_Tarih->setPeriod(listPeriod);
}
