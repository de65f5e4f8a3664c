#pragma once

#include <QString>

// Stored user passwords: Argon2id hashes in the standard encoded form ("$argon2id$...").
// An older database may still hold a password as typed; verify() accepts it by exact
// comparison, and the login then replaces it by its hash.
class PasswordHash
{
public:
    static QString hash(const QString &password);
    static bool isHash(const QString &stored);
    static bool verify(const QString &stored, const QString &typed);
    // A random password of `length` letters and digits, for accounts made without one.
    static QString generate(int length = 12);
};
