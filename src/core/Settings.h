#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The program's settings file (INI): the login credentials and the studio's fiscal data. It is
// the user's own file in the config folder unless a test points it elsewhere.
namespace Settings {

// A test's own file; an empty path restores the user's file.
void useFile(const QString &path);
std::unique_ptr<QSettings> open();
// Writes the file out and leaves it readable and writable by its owner alone.
bool saveOwnerOnly(QSettings &settings);

} // namespace Settings
