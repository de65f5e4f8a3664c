#include "StatementTableTab.h"

StatementTableTab::StatementTableTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{}

QString StatementTableTab::caption() const
{
    return QStringLiteral("Kart Hesap Kesim-Son Ödeme");
}
