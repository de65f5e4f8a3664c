#include "InstalmentReportTab.h"

InstalmentReportTab::InstalmentReportTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString InstalmentReportTab::caption() const
{
    return QStringLiteral("Kart Taksit Raporu");
}
