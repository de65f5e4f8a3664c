/*
 * Puts the spendings grid over Ds_Harcamalar in the tab. Each time the tab is shown, it closes
 * Tbl_Harcamalar and opens it incrementally, so the list is read afresh.
 */
#include "AllSpendingsTab.h"

#include "data/TFrm_DataModule.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QVBoxLayout>

AllSpendingsTab::AllSpendingsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(makeGrid(ListKind::Harcamalar, context.company().Ds_Harcamalar));
}

QString AllSpendingsTab::caption() const
{
    return QStringLiteral("Kart Harcamaları Tümü");
}

void AllSpendingsTab::shown()
{
    Dataset &spendings = m_context.company().Tbl_Harcamalar;
    // Closing first makes the open a fresh read even when the dataset was already open.
    spendings.close();
    // The first screen of rows at once, the rest while the window answers.
    spendings.openIncrementally();
}
