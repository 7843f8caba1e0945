#include "shell/Credentials.h"

#include "core/Settings.h"

#include <sodium.h>

#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings()
{
    return Settings::open();
}

const QString UserKey = QStringLiteral("accesso/utente");
const QString HashKey = QStringLiteral("accesso/hash");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace Credentials {

void useSettingsFile(const QString &path)
{
    Settings::useFile(path);
}

bool isConfigured()
{
    auto settings = openSettings();
    return settings->contains(UserKey) && !settings->value(HashKey).toString().isEmpty();
}

bool set(const QString &userName, const QString &password)
{
    if (!sodiumReady())
        return false;
    const QByteArray secret = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    auto settings = openSettings();
    settings->setValue(UserKey, userName);
    settings->setValue(HashKey, QString::fromLatin1(hash));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool check(const QString &userName, const QString &password)
{
    if (!sodiumReady())
        return false;
    auto settings = openSettings();
    if (!settings->contains(UserKey) || settings->value(UserKey).toString() != userName)
        return false;
    const QByteArray hash = settings->value(HashKey).toString().toLatin1();
    const QByteArray secret = password.toUtf8();
    return !hash.isEmpty() &&
           crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

} // namespace Credentials
