#pragma once

#include "ReferenceListWindow.h"

// The categories window: the spending categories the spending windows choose from ("Nevi
// Tanımları").
class TFrm_Nevi : public ReferenceListWindow
{
    Q_OBJECT

public:
    explicit TFrm_Nevi(AppContext &context, QWidget *parent = nullptr);

    // Creates the window and shows it modally over `parent`; it deletes itself when closed.
    static void execute(AppContext &context, QWidget *parent);
};
