/*
 * Shows the selected card's remaining instalments. Each time the tab is shown, it runs the
 * remaining-instalments query from the date the fromDate callback gives. It queries nothing while
 * the card list is closed.
 */
#include "RemainingInstalmentsTab.h"

#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QVBoxLayout>

RemainingInstalmentsTab::RemainingInstalmentsTab(AppContext &context,
                                                 std::function<QDate()> fromDate, QWidget *parent)
    : MainWindowTab(context, parent)
    , m_fromDate(std::move(fromDate))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(makeGrid(ListKind::KalanTaksit, context.company().Ds_Kalan_Taksit));
}

QString RemainingInstalmentsTab::caption() const
{
    return QStringLiteral("Seçili Kart Kalan Taksit");
}

void RemainingInstalmentsTab::shown()
{
    TFrm_DataModule &dm = m_context.company();
    if (!dm.Tbl_Kredi_Karti.isOpen())
        return;
    // fromDate is called at each showing, so the start date is taken at query time rather than
    // fixed at construction.
    CardListQueries::remaining(dm, m_fromDate());
}
