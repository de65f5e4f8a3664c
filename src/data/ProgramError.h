#pragma once

#include <QString>
#include <stdexcept>

// The base of every failure the program expects to meet and reports to its user: a database
// that cannot be reached or refuses a statement, a file that cannot be read or written, a
// report template that cannot be used. The user reads displayText(): one Turkish sentence
// saying what failed and, where a setting or a folder is at fault, what to check. detail()
// keeps the failing part's own words (the database engine's, the file system's) for whoever
// has to mend it. One guard per user action catches this type and shows both; nothing below
// the windows shows a message.
class ProgramError : public std::runtime_error
{
public:
    explicit ProgramError(const QString &text);

    // The text the error was made with.
    const QString &text() const { return m_text; }

    // The explanation when one was given, otherwise the error's own text.
    QString displayText() const;
    // The error's own text when an explanation stands in front of it, otherwise empty.
    QString detail() const;
    // Puts a sentence saying what failed and what to check in front of the error's own text,
    // which becomes the detail. A later explanation replaces an earlier one.
    void explain(const QString &sentence) { m_explanation = sentence; }
    const QString &explanation() const { return m_explanation; }

protected:
    // The error's own text as the user should read it.
    virtual QString ownText() const { return m_text; }

private:
    QString m_text;
    QString m_explanation;
};
