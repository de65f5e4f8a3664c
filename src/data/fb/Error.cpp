#include "Error.h"

#include <QStringList>
#include <ibase.h>

namespace fb {

Error::Error(const QString &text, int sqlCode, long gdsCode)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
{}

QString Error::displayText() const
{
    if (m_gdsCode != isc_except)
        return m_text;
    // Lines: "exception N", "-NAME", "-message", "-At trigger ...".
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    if (lines.size() >= 3 && lines.at(2).startsWith(QLatin1Char('-')))
        return lines.at(2).mid(1);
    return m_text;
}

} // namespace fb
