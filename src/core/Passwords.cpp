/*
 * Hashes and checks passwords with libsodium, and compares texts through fixed-length digests.
 * Each public function that calls the library asks sodiumReady() first; if the library did not
 * start, the answer is an empty hash or false, so nothing matches.
 */
#include "core/Passwords.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already started, so 1 counts as success too;
    // the static keeps the first answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The digest of a text, of fixed length, so that two texts compare in constant time.
QByteArray digest(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return out;
}

} // namespace

namespace Passwords {

QByteArray hash(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray secret = password.toUtf8();
    char made[crypto_pwhash_STRBYTES];
    // The salt and the limits are written into the string itself: two hashes of one password
    // differ, so they are checked with matches() and not compared with each other.
    if (crypto_pwhash_str(made, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return {made};
}

bool matches(const QByteArray &hash, const QString &password)
{
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray secret = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

bool isCurrentKind(const QByteArray &hash)
{
    return hash.startsWith("$argon2id$");
}

bool sameText(const QString &first, const QString &second)
{
    if (!sodiumReady())
        return false;
    const QByteArray a = digest(first);
    const QByteArray b = digest(second);
    return sodium_memcmp(a.constData(), b.constData(), crypto_generichash_BYTES) == 0;
}

} // namespace Passwords
