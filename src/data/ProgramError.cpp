/*
 * Chooses what the user reads: a set explanation leads, and the error's own text moves to the
 * detail.
 */
#include "ProgramError.h"

ProgramError::ProgramError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{}

QString ProgramError::displayText() const
{
    return m_explanation.isEmpty() ? ownText() : m_explanation;
}

QString ProgramError::detail() const
{
    return m_explanation.isEmpty() ? QString() : ownText();
}
