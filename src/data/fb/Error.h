#pragma once

#include "data/ProgramError.h"

#include <QString>

namespace fb {

// The one exception of the database layer: the database's own formatted text and its codes.
class Error : public ProgramError
{
public:
    // A lock or update conflict with another user's transaction comes explained in Turkish.
    Error(const QString &text, int sqlCode = 0, long gdsCode = 0);

    // text(): the text as the database formatted it, every line of the status vector.
    int sqlCode() const { return m_sqlCode; }
    // The first ISC error code of the status vector (isc_lock_conflict, ...).
    long gdsCode() const { return m_gdsCode; }

protected:
    // For a user exception raised by a trigger ("exception N / -NAME / -message / -At ..."),
    // the message line alone; otherwise the whole text.
    QString ownText() const override;

private:
    int m_sqlCode;
    long m_gdsCode;
};

} // namespace fb
