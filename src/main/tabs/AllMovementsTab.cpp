#include "AllMovementsTab.h"

AllMovementsTab::AllMovementsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString AllMovementsTab::caption() const
{
    return QStringLiteral("Kart Hareketleri Tümü");
}
