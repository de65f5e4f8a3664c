#pragma once

#include "MainWindowTab.h"

// Main tab "Kart Hesap Kesim-Son Ödeme": the statement table of every active card, its
// cut-off and due dates, open statement and limits (StatementTable).
class StatementTableTab : public MainWindowTab
{
    Q_OBJECT

public:
    StatementTableTab(AppContext &context, QWidget *parent);

    QString caption() const override;
};
