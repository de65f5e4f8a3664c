#pragma once

#include "data/Rights.h"

class QWidget;

// The check that opens every guarded action:
//
//     if (!RightsCheck::allows(this, m_context.user(), GuardedAction::Sirketim))
//         return;
//
// true when the user holds the action's right; otherwise the refusal ("Yetkiniz Yok !" or
// "Giriş Yetkiniz Yok !", caption "Uyarı", warning icon) is shown over `parent`, and the action
// must do nothing else.
class RightsCheck
{
public:
    static bool allows(QWidget *parent, const User &user, GuardedAction action);
};
