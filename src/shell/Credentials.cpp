#include "shell/Credentials.h"

#include "core/Files.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/Login.h"

#include <QFileInfo>
#include <QSettings>

#include <sodium.h>

#include <memory>
#include <optional>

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

// The hashes this program makes; a settings file's hash of another kind is not taken over.
const QByteArray CurrentKind = QByteArrayLiteral("$argon2id$");

// The login of the settings file, when it holds one of the current kind.
std::optional<StoredLogin> settingsLogin()
{
    auto settings = openSettings();
    const QByteArray hash = settings->value(HashKey).toString().toLatin1();
    if (!settings->contains(UserKey) || !hash.startsWith(CurrentKind))
        return std::nullopt;
    return StoredLogin{settings->value(UserKey).toString(), hash};
}

bool saveInSettings(const StoredLogin &login)
{
    auto settings = openSettings();
    createPrivately(*settings);
    settings->setValue(UserKey, login.userName);
    settings->setValue(HashKey, QString::fromLatin1(login.hash));
    settings->sync();
    Files::tighten(settings->fileName());
    return settings->status() == QSettings::NoError;
}

// The login in force: the database's; when the database holds none, the settings file's, which
// the database then takes over; the settings file's alone when the database does not answer.
std::optional<StoredLogin> currentLogin()
{
    const Connection db;
    StoredLogin stored;
    switch (Login::read(db, stored)) {
    case Login::Read::Found:
        return stored;
    case Login::Read::None: {
        const std::optional<StoredLogin> fromSettings = settingsLogin();
        if (fromSettings && Login::keepFirst(db, *fromSettings) == Login::Kept::AlreadyStored &&
            Login::read(db, stored) == Login::Read::Found)
            return stored; // another desk stored its own meanwhile
        return fromSettings;
    }
    case Login::Read::Unreadable:
        break;
    }
    return settingsLogin();
}

} // namespace

namespace Credentials {

void useSettingsFile(const QString &path)
{
    Settings::useFile(path);
}

bool isConfigured()
{
    // A login in the settings file is enough to tell: whatever the database holds, there is one.
    // The database is opened only when the settings file has none, so that on a desk that has
    // chosen its login the window does not wait for the file or the server.
    if (settingsLogin())
        return true;
    return currentLogin().has_value();
}

void takeOverSettingsLogin()
{
    currentLogin();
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
    const StoredLogin login{userName, QByteArray(hash)};
    const Connection db;
    const Login::Kept kept = Login::keepFirst(db, login);
    if (kept == Login::Kept::AlreadyStored)
        return false;
    // The settings file keeps a copy, which a database without a login (a new one, or one
    // that cannot be written) takes over.
    const bool saved = saveInSettings(login);
    return kept == Login::Kept::Kept || saved;
}

bool check(const QString &userName, const QString &password)
{
    if (!sodiumReady())
        return false;
    const std::optional<StoredLogin> login = currentLogin();
    if (!login)
        return false;
    // The user name and the password are checked together, the password even when the name is
    // wrong: the time taken does not tell a stranger which names exist.
    const QByteArray expected = digest(login->userName);
    const QByteArray given = digest(userName);
    const bool nameMatches =
        sodium_memcmp(expected.constData(), given.constData(), crypto_generichash_BYTES) == 0;
    const QByteArray secret = password.toUtf8();
    const bool passwordMatches =
        crypto_pwhash_str_verify(login->hash.constData(), secret.constData(),
                                 static_cast<unsigned long long>(secret.size())) == 0;
    return nameMatches & passwordMatches;
}

} // namespace Credentials
