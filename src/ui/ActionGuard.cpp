#include "ActionGuard.h"

#include "Messages.h"
#include "data/ProgramError.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace {

QString unexpected()
{
    return QStringLiteral("Beklenmeyen bir hata oluştu; işlem durduruldu.");
}

} // namespace

bool ActionGuard::run(QWidget *parent, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const ProgramError &error) {
        Messages::failure(parent, error.displayText(), error.detail());
    } catch (const std::exception &error) {
        // A fault of the program, not of the user's data: a Turkish sentence, and the
        // library's own (English) words as the detail for whoever reports it.
        Messages::failure(parent, unexpected(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Messages::failure(parent, unexpected());
    }
    return false;
}

std::function<void()> ActionGuard::wrap(QWidget *parent, std::function<void()> action)
{
    // The parent may be gone when a queued signal arrives; the box then has no parent.
    QPointer<QWidget> guarded(parent);
    return [guarded, action = std::move(action)] { run(guarded.data(), action); };
}
