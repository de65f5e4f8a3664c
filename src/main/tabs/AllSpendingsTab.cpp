#include "AllSpendingsTab.h"

AllSpendingsTab::AllSpendingsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString AllSpendingsTab::caption() const
{
    return QStringLiteral("Kart Harcamaları Tümü");
}
