#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its files. The letterhead files and the pictures are looked up by name
// in three folders, the first that holds the file winning:
//   - the program's own folder, so that a build folder keeps working;
//   - the user's data folder, ~/.local/share/Zampalog, where the clinic puts its own letterhead;
//   - the files installed with the program, ../share/zampalog from the program's folder
//     (/usr/share/zampalog for /usr/bin/zampalog).
// Started from the desktop menu, the database and stampe/ live in the user's work folder,
// ~/Zampalog; started from a terminal, in the working directory.
namespace DataFiles {

// The three folders, in the order they are searched.
QStringList searchFolders();
// The first file of that name in the search folders; the path in the program's folder when none
// holds it, so that a message names the place where it was expected first.
QString find(const QString &name);

// Tests place the program in a folder of their own; an empty path restores the program's folder.
void setProgramFolder(const QString &folder);

// ~/Zampalog.
QString userWorkFolder();
// Makes the user's work folder the working directory, creating it when missing. On failure
// returns false and says why in `reason`.
bool enterUserWorkFolder(QString &reason);

} // namespace DataFiles
