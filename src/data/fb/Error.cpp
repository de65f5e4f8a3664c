#include "Error.h"

#include <QStringList>
#include <ibase.h>

namespace fb {

Error::Error(const QString &text, int sqlCode, long gdsCode)
    : ProgramError(text)
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
{
    // Two users on one row: the engine's English says "deadlock" or "update conflicts"; the
    // user reads what happened and what to do, the engine's words stay as the detail.
    if (gdsCode == isc_lock_conflict || gdsCode == isc_update_conflict || gdsCode == isc_deadlock)
        explain(QStringLiteral("Kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor. O "
                               "kullanıcı değişikliğini kaydettikten ya da iptal ettikten sonra "
                               "yeniden deneyin."));
}

QString Error::ownText() const
{
    if (m_gdsCode != isc_except)
        return text();
    // Lines: "exception N", "-NAME", "-message", "-At trigger ...".
    const QStringList lines = text().split(QLatin1Char('\n'));
    if (lines.size() >= 3 && lines.at(2).startsWith(QLatin1Char('-')))
        return lines.at(2).mid(1);
    return text();
}

} // namespace fb
