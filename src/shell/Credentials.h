#pragma once

#include <QString>

// The one user name and the Argon2id hash of the password, kept in the database (shared by
// every desk of a server) with a copy in the program's settings file. The password itself is
// never stored.
namespace Credentials {

// Tests keep their settings in a file of their own; an empty path restores the user's file.
void useSettingsFile(const QString &path);

bool isConfigured();
// Opens the database and lets one without a login take over the settings file's. The start
// does it once the login window is painted; checking a login does it too.
void takeOverSettingsLogin();
bool set(const QString &userName, const QString &password);
// Exact match of both, letter case included.
bool check(const QString &userName, const QString &password);

} // namespace Credentials
