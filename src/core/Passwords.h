#pragma once

#include <QByteArray>
#include <QString>

// Passwords are kept only as their Argon2id hash (libsodium), never in clear.
namespace Passwords {

// The hash of a password, or empty when libsodium cannot make one.
QByteArray hash(const QString &password);
// True when the password is the one the hash was made from; a damaged hash matches nothing.
bool matches(const QByteArray &hash, const QString &password);
// The hashes this program makes begin so.
bool isCurrentKind(const QByteArray &hash);
// Compares two texts in a time that does not tell where they differ.
bool sameText(const QString &first, const QString &second);

} // namespace Passwords
