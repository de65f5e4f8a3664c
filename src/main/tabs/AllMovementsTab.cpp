/*
 * Puts the movements grid over Ds_Kart_Hareketleri in the tab. Each time the tab is shown, it
 * closes Tbl_Kart_Hareketleri and opens it incrementally, so the list is read afresh.
 */
#include "AllMovementsTab.h"

#include "data/TFrm_DataModule.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QVBoxLayout>

AllMovementsTab::AllMovementsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(makeGrid(ListKind::Hareketler, context.company().Ds_Kart_Hareketleri));
}

QString AllMovementsTab::caption() const
{
    return QStringLiteral("Kart Hareketleri Tümü");
}

void AllMovementsTab::shown()
{
    Dataset &movements = m_context.company().Tbl_Kart_Hareketleri;
    // Closing first makes the open a fresh read even when the dataset was already open.
    movements.close();
    // The first screen of rows at once, the rest while the window answers.
    movements.openIncrementally();
}
