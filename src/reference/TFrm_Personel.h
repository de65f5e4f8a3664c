#pragma once

#include "ReferenceListWindow.h"

// The staff window: the staff members who make spendings and payments, with their telephone
// numbers ("Personel Tanımları").
class TFrm_Personel : public ReferenceListWindow
{
    Q_OBJECT

public:
    explicit TFrm_Personel(AppContext &context, QWidget *parent = nullptr);

    // Creates the window and shows it modally over `parent`; it deletes itself when closed.
    static void execute(AppContext &context, QWidget *parent);
};
