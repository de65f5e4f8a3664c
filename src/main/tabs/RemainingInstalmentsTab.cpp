#include "RemainingInstalmentsTab.h"

RemainingInstalmentsTab::RemainingInstalmentsTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString RemainingInstalmentsTab::caption() const
{
    return QStringLiteral("Seçili Kart Kalan Taksit");
}
