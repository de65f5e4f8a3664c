/*
 * Hashes and checks user passwords in libsodium's Argon2id string form and makes random passwords.
 * Every entry point calls ensureSodium first, so the library is set up before any use. verify
 * falls back to exact comparison for a stored value without the Argon2id prefix.
 */
#include "PasswordHash.h"

#include "fb/Error.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // A function-local static runs sodium_init only once; a negative result is kept, so every
    // later call throws again.
    static const int initialised = sodium_init();
    if (initialised < 0)
        throw fb::Error(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}

} // namespace

QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            encoded, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw fb::Error(QStringLiteral("Şifre özeti için yeterli bellek yok."));
    return QString::fromLatin1(encoded);
}

bool PasswordHash::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool PasswordHash::verify(const QString &stored, const QString &typed)
{
    if (!isHash(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray encoded = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), bytes.constData(),
                                    quint64(bytes.size())) == 0;
}

QString PasswordHash::generate(int length)
{
    ensureSodium();
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString result;
    for (int i = 0; i < length; ++i)
        result += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return result;
}
