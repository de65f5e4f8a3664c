#pragma once

#include "data/ProgramError.h"

#include <QString>
#include <vector>

namespace fb {

// The one exception of the database layer: the database's own formatted text and its codes.
class Error : public ProgramError
{
public:
    // A failure the engine's codes say something about (another user's lock, a lost server, a
    // refused user, a file that cannot be opened or written) comes explained in Turkish: what
    // failed and what to check; the engine's words stay as the detail.
    Error(const QString &text, int sqlCode = 0, long gdsCode = 0);
    // As above with every ISC code of the status vector, in order, and the operating system's
    // error number it carried (0 for none), which tell a missing file from a refused one.
    Error(const QString &text, int sqlCode, const std::vector<long> &gdsCodes, int osError);

    // The Turkish sentence for these codes, or an empty text where they say nothing the user
    // can act on. The one place where engine codes become sentences.
    static QString explanationFor(const std::vector<long> &gdsCodes, int osError);

    // text(): the text as the database formatted it, every line of the status vector.
    int sqlCode() const { return m_sqlCode; }
    // The first ISC error code of the status vector (isc_lock_conflict, ...).
    long gdsCode() const { return m_gdsCode; }
    // Whether the connection to a server was lost: the work of its transaction is gone.
    bool connectionLost() const;

protected:
    // For a user exception raised by a trigger ("exception N / -NAME / -message / -At ..."),
    // the message line alone; otherwise the whole text.
    QString ownText() const override;

private:
    int m_sqlCode;
    long m_gdsCode;
    std::vector<long> m_gdsCodes;
};

} // namespace fb
