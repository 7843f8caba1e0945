#include "shell/Credentials.h"

#include "core/Files.h"
#include "core/Settings.h"

#include <QFileInfo>
#include <QSettings>

#include <sodium.h>

#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings()
{
    auto settings = Settings::open();
    // The file holds the password hash: its owner's only, and so is its folder.
    const QString folder = QFileInfo(settings->fileName()).absolutePath();
    if (QFileInfo(folder).fileName() == QLatin1String("Zampalog"))
        Files::tighten(folder);
    Files::tighten(settings->fileName());
    return settings;
}

// Makes the file before QSettings writes it, so that it is never readable by others.
void createPrivately(const QSettings &settings)
{
    const QFileInfo file(settings.fileName());
    if (file.exists())
        return;
    const QString folder = file.absolutePath();
    if (QFileInfo(folder).fileName() == QLatin1String("Zampalog"))
        Files::makePrivateFolder(folder);
    Files::createPrivate(file.absoluteFilePath());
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
    createPrivately(*settings);
    settings->setValue(UserKey, userName);
    settings->setValue(HashKey, QString::fromLatin1(hash));
    settings->sync();
    Files::tighten(settings->fileName());
    return settings->status() == QSettings::NoError;
}

bool check(const QString &userName, const QString &password)
{
    if (!sodiumReady())
        return false;
    auto settings = openSettings();
    const QByteArray hash = settings->value(HashKey).toString().toLatin1();
    if (!settings->contains(UserKey) || hash.isEmpty())
        return false;
    // The user name and the password are checked together, the password even when the name is
    // wrong: the time taken does not tell a stranger which names exist.
    const QByteArray expected = digest(settings->value(UserKey).toString());
    const QByteArray given = digest(userName);
    const bool nameMatches =
        sodium_memcmp(expected.constData(), given.constData(), crypto_generichash_BYTES) == 0;
    const QByteArray secret = password.toUtf8();
    const bool passwordMatches =
        crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                 static_cast<unsigned long long>(secret.size())) == 0;
    return nameMatches & passwordMatches;
}

} // namespace Credentials
