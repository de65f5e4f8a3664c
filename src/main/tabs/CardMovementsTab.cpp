#include "CardMovementsTab.h"

CardMovementsTab::CardMovementsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString CardMovementsTab::caption() const
{
    return QStringLiteral("Seçili Kart Hareketler");
}
