#pragma once

#include "ReferenceListWindow.h"

// The banks window: the bank accounts payments are made from, with their branch and account
// number ("BankaTanımları").
class TFrm_Banka : public ReferenceListWindow
{
    Q_OBJECT

public:
    explicit TFrm_Banka(AppContext &context, QWidget *parent = nullptr);

    // Creates the window and shows it modally over `parent`; it deletes itself when closed.
    static void execute(AppContext &context, QWidget *parent);
};
