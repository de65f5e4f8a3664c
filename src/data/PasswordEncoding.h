#pragma once

#include <QString>

// The text form of the remembered password in Acilis.ini: the password's 8-bit codes regrouped
// into 6-bit indexes (Base64's grouping, no fill characters) over a table of 64 characters.
// A password with a character above 255 is stored as its UTF-8 bytes in a form the plain
// encoding never produces (docs/settings.md), so that both kinds come back exactly.
class PasswordEncoding
{
public:
    // The 64 characters, index 0 first.
    static const QString &table();

    static QString encode(const QString &password);
    // Stops at the first character that is not in the table, keeping what was decoded so far.
    static QString decode(const QString &stored);
};
