#pragma once

#include <functional>

class QWidget;

// Runs one user action so that no exception reaches the event loop. A database, file or report
// error (ProgramError) stops the action and shows its sentence, with the failing part's own
// text as the detail, in the standard failure box; any other exception, a fault of the program
// itself, as "Beklenmeyen bir hata oluştu; işlem durduruldu." with its own words as the detail.
// The window stays open and whatever the action stored before the failure stays in the
// transaction.
//
//     connect(button, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { save(); }));
class ActionGuard
{
public:
    // True when the action ran to its end.
    static bool run(QWidget *parent, const std::function<void()> &action);
    // The action as a slot that runs it inside the guard.
    static std::function<void()> wrap(QWidget *parent, std::function<void()> action);
};
