/*
 * Shows the card totals grid, and a row click selects that row's card. Showing the tab sets and
 * prepares the totals query before opening. Entering only closes and reopens, reusing the query
 * set at the last showing.
 */
#include "CardTotalsTab.h"

#include "data/Columns.h"
#include "data/CompanyQueries.h"
#include "data/TFrm_DataModule.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QVBoxLayout>

CardTotalsTab::CardTotalsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(makeGrid(ListKind::KartToplam, context.company().Ds_Kart_Hesap));
    // The card id is read from Tbl_Kart_Hesap at the clicked row. selectCard ignores a null id and
    // a closed card list.
    connect(m_grid, &BandedGrid::rowClicked, this, [this](int row) {
        const Dataset &totals = m_context.company().Tbl_Kart_Hesap;
        selectCard(totals.value(row, totals.fieldIndex(Column::KartId)));
    });
}

QString CardTotalsTab::caption() const
{
    return QStringLiteral("Kart Toplam Raporu");
}

void CardTotalsTab::shown()
{
    Dataset &totals = m_context.company().Tbl_Kart_Hesap;
    // The SQL is set here, not in the constructor, so entered() relies on the tab having been
    // shown first.
    totals.setSelectSql({CompanyQueries::cardTotals()});
    totals.prepare();
    totals.open();
}

void CardTotalsTab::entered()
{
    Dataset &totals = m_context.company().Tbl_Kart_Hesap;
    totals.close();
    totals.open();
}
