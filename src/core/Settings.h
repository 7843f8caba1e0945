#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The desk's own settings file (INI): the database server's address and password, the copy of
// the login, the mail account, the STS credentials, the backup folder. The clinic's data are in
// its database (ClinicData). It is the user's own file in the config folder unless a test points
// it elsewhere.
namespace Settings {

// A test's own file; an empty path restores the user's file.
void useFile(const QString &path);
std::unique_ptr<QSettings> open();
// Writes the file out and leaves it readable and writable by its owner alone.
bool saveOwnerOnly(QSettings &settings);
// True when others than its owner can read or write the file: a password it holds is then no
// secret, and the program does not use it.
bool othersCanRead(const QSettings &settings);

} // namespace Settings
