/*
 * Returns true when the user has no refusal for the action; otherwise it warns over parent.
 */
#include "RightsCheck.h"

#include "Messages.h"

bool RightsCheck::allows(QWidget *parent, const User &user, GuardedAction action)
{
    const std::optional<QString> refusal = user.refusal(action);
    if (refusal)
        Messages::warning(parent, *refusal);
    return !refusal;
}
