#pragma once

#include <QString>
#include <stdexcept>

namespace fb {

// The one exception of the database layer: the database's own formatted text and its codes.
class Error : public std::runtime_error
{
public:
    Error(const QString &text, int sqlCode = 0, long gdsCode = 0);

    // The text as the database formatted it, every line of the status vector.
    const QString &text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }
    // The first ISC error code of the status vector (isc_lock_conflict, ...).
    long gdsCode() const { return m_gdsCode; }

    // For a user exception raised by a trigger ("exception N / -NAME / -message / -At ..."),
    // the message line alone; otherwise the whole text.
    QString displayText() const;

private:
    QString m_text;
    int m_sqlCode;
    long m_gdsCode;
};

} // namespace fb
