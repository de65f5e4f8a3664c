#include "CardTotalsTab.h"

CardTotalsTab::CardTotalsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString CardTotalsTab::caption() const
{
    return QStringLiteral("Kart Toplam Raporu");
}
