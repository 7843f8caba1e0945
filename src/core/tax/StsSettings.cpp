/*
 * Reads and writes the service's access data and options through the settings object that
 * Settings::open returns. Nothing is cached: each getter opens the settings again, so a saved
 * change is seen by the next call. Both writing paths finish with Settings::saveOwnerOnly, whose
 * result becomes theirs.
 */
#include "core/tax/StsSettings.h"

#include "core/Settings.h"

namespace StsSettings {

namespace {

const QString UserKey = QStringLiteral("sts/utente");
const QString PasswordKey = QStringLiteral("sts/password");
const QString PincodeKey = QStringLiteral("sts/pincode");
const QString EnvironmentKey = QStringLiteral("sts/ambiente");
const QString AddressKey = QStringLiteral("sts/indirizzo");
const QString CertificateKey = QStringLiteral("sts/certificato");

const QString Production = QStringLiteral("https://invioSS730p.sanita.finanze.it");
const QString Test = QStringLiteral("https://invioSS730pTest.sanita.finanze.it");

QString value(const QString &key)
{
    return Settings::open()->value(key).toString();
}

// An empty text removes the key instead of keeping an empty entry, so clearing a field returns the
// setting to its unset state.
bool store(const QString &key, const QString &text)
{
    const auto settings = Settings::open();
    if (text.isEmpty())
        settings->remove(key);
    else
        settings->setValue(key, text);
    return Settings::saveOwnerOnly(*settings);
}

} // namespace

bool Credentials::complete() const
{
    return !user.trimmed().isEmpty() && !password.isEmpty() && !pincode.trimmed().isEmpty();
}

Credentials credentials()
{
    const auto settings = Settings::open();
    return {settings->value(UserKey).toString(), settings->value(PasswordKey).toString(),
            settings->value(PincodeKey).toString()};
}

bool saveCredentials(const Credentials &credentials)
{
    const auto settings = Settings::open();
    settings->setValue(UserKey, credentials.user.trimmed().toUpper());
    // Blanks in a password are kept, since they may belong to it; the user id and the pincode are
    // trimmed. The user id is overwritten even when empty.
    if (!credentials.password.isEmpty())
        settings->setValue(PasswordKey, credentials.password);
    if (!credentials.pincode.trimmed().isEmpty())
        settings->setValue(PincodeKey, credentials.pincode.trimmed());
    return Settings::saveOwnerOnly(*settings);
}

bool hasPassword()
{
    return !value(PasswordKey).isEmpty();
}

bool hasPincode()
{
    return !value(PincodeKey).isEmpty();
}

bool testEnvironment()
{
    return value(EnvironmentKey) == QLatin1String("test");
}

QString baseAddress()
{
    const QString own = value(AddressKey).trimmed();
    if (!own.isEmpty())
        return own.endsWith(QLatin1Char('/')) ? own.chopped(1) : own;
    return testEnvironment() ? Test : Production;
}

QString certificatePath()
{
    return value(CertificateKey).trimmed();
}

bool setCertificatePath(const QString &path)
{
    return store(CertificateKey, path.trimmed());
}

} // namespace StsSettings
