#pragma once

#include "core/stores/Users.h"

#include <QString>

// The people's logins, kept by the database (shared by every desk of a server, table Utenti)
// with a copy of the first one in the program's settings file. The password itself is never
// stored.
namespace Credentials {

// Tests keep their settings in a file of their own; an empty path restores the user's file.
void useSettingsFile(const QString &path);

enum class Window {
    Login,       // the usual login
    FirstStart,  // the database was read and holds no user: choose the first one
    Unreachable, // the database did not answer: its reason, and "Riprova"
};
// What the login window shows. A login in the settings file is enough to tell that the usual
// login is due: the database is then opened only when the login is checked. `reason` receives
// the database's failure when it did not answer.
Window window(QString *reason = nullptr);

bool isConfigured();
// Opens the database and lets one without a user take over the login of an earlier database
// (Accesso) or of the settings file. The start does it once the login window is painted;
// checking a login does it too.
void takeOverSettingsLogin();
// The first start's choice: only into a database that was read and holds no user.
bool set(const QString &userName, const QString &password);
// Checks a login exactly, letter case included, counting wrong passwords.
Users::Attempt attempt(const QString &userName, const QString &password);
bool check(const QString &userName, const QString &password);

} // namespace Credentials
