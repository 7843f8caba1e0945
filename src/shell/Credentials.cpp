#include "shell/Credentials.h"

#include "core/Files.h"
#include "core/Passwords.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/stores/Login.h"

#include <QFileInfo>
#include <QSettings>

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

const QString UserKey = QStringLiteral("accesso/utente");
const QString HashKey = QStringLiteral("accesso/hash");

// The login of the settings file, when it holds one of the current kind; a hash of another
// kind is not taken over.
std::optional<StoredLogin> settingsLogin()
{
    auto settings = openSettings();
    const QByteArray hash = settings->value(HashKey).toString().toLatin1();
    if (!settings->contains(UserKey) || !Passwords::isCurrentKind(hash))
        return std::nullopt;
    return StoredLogin{settings->value(UserKey).toString(), hash};
}

bool saveInSettings(const QString &userName, const QByteArray &hash)
{
    auto settings = openSettings();
    createPrivately(*settings);
    settings->setValue(UserKey, userName);
    settings->setValue(HashKey, QString::fromLatin1(hash));
    settings->sync();
    Files::tighten(settings->fileName());
    return settings->status() == QSettings::NoError;
}

// The database's users; a database read and found with none first takes over the login of
// Accesso (a database copied from an earlier one) or else the settings file's.
Users::State usersOf(const Connection &db, QString *reason)
{
    const Users::State state = Users::state(db, reason);
    if (state != Users::State::None)
        return state;
    StoredLogin earlier;
    std::optional<StoredLogin> login;
    if (Login::read(db, earlier) == Login::Read::Found && Passwords::isCurrentKind(earlier.hash))
        login = earlier;
    else
        login = settingsLogin();
    if (!login || Users::keepFirst(db, login->userName, login->hash) == Users::Kept::Failed)
        return state;
    return Users::state(db, reason);
}

} // namespace

namespace Credentials {

void useSettingsFile(const QString &path)
{
    Settings::useFile(path);
}

Window window(QString *reason)
{
    // On a desk that has chosen its login the window does not wait for the file or the server.
    if (settingsLogin())
        return Window::Login;
    const Connection db;
    switch (usersOf(db, reason)) {
    case Users::State::Found:
        return Window::Login;
    case Users::State::None:
        return Window::FirstStart;
    case Users::State::Unreadable:
        break;
    }
    return Window::Unreachable;
}

bool isConfigured()
{
    return window() == Window::Login;
}

void takeOverSettingsLogin()
{
    const Connection db;
    usersOf(db, nullptr);
}

bool set(const QString &userName, const QString &password)
{
    const QByteArray hash = Passwords::hash(password);
    if (hash.isEmpty())
        return false;
    const Connection db;
    if (usersOf(db, nullptr) != Users::State::None)
        return false;
    if (Users::keepFirst(db, userName, hash) != Users::Kept::Kept)
        return false;
    // The settings file keeps a copy, which a database without a user (a new one) takes over.
    saveInSettings(userName, hash);
    return true;
}

Users::Attempt attempt(const QString &userName, const QString &password)
{
    const Connection db;
    switch (usersOf(db, nullptr)) {
    case Users::State::Found:
        return Users::logIn(db, userName, password);
    case Users::State::None:
        return {};
    case Users::State::Unreadable:
        break;
    }
    Users::Attempt unreadable;
    unreadable.outcome = Users::Attempt::Unreadable;
    return unreadable;
}

bool check(const QString &userName, const QString &password)
{
    return attempt(userName, password).outcome == Users::Attempt::Accepted;
}

} // namespace Credentials
