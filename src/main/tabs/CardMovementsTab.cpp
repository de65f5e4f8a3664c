/*
 * Shows the selected card's movement grid. It rereads Tbl_Kart_Hareket by closing and opening it,
 * both when the tab is shown and when the focus enters it.
 */
#include "CardMovementsTab.h"

#include "data/TFrm_DataModule.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QVBoxLayout>

CardMovementsTab::CardMovementsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(makeGrid(ListKind::KartHareket, context.company().Ds_Kart_Hareket));
}

QString CardMovementsTab::caption() const
{
    return QStringLiteral("Seçili Kart Hareketler");
}

void CardMovementsTab::shown()
{
    Dataset &movements = m_context.company().Tbl_Kart_Hareket;
    // Close before open, so an already open dataset is read again rather than left as it was.
    movements.close();
    movements.open();
}

void CardMovementsTab::entered()
{
    shown();
}
