#include "shell/Credentials.h"

#include <QSettings>

#include <sodium.h>

#include <memory>

namespace {

QString &settingsPath()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openSettings()
{
    if (!settingsPath().isEmpty())
        return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Zampalog"), QStringLiteral("Zampalog"));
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
    settingsPath() = path;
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
