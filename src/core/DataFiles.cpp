/*
 * Finds data files in an ordered list of folders and prepares the user's work folder. find() walks
 * searchFolders(), whose first entry honours the folder given to setProgramFolder().
 * enterUserWorkFolder() changes the working directory of the whole process, so it must run before
 * a Connection is made, which takes the database path from the current directory.
 */
#include "core/DataFiles.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFiles {

namespace {

QString &programFolderOverride()
{
    // Returned by reference, so the setter changes the very string that programFolder() reads.
    static QString folder;
    return folder;
}

QString programFolder()
{
    const QString &folder = programFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

} // namespace

QStringList searchFolders()
{
    const QString program = programFolder();
    return {
        program,
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Zampalog")),
        // The installed files sit where the build put them relative to the program, so a
        // package unpacked anywhere finds its own.
        QDir::cleanPath(QDir(program).filePath(QStringLiteral(ZAMPALOG_INSTALLED_DATA))),
    };
}

QString find(const QString &name)
{
    const QStringList folders = searchFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        // isFile() passes over a folder that happens to bear the name, and the search goes on.
        if (QFileInfo(path).isFile())
            return path;
    }
    // The list always has three entries, so constFirst() has an element to return.
    return QDir(folders.constFirst()).filePath(name);
}

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString userWorkFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("Zampalog"));
}

bool enterUserWorkFolder(QString &reason)
{
    const QString folder = userWorkFolder();
    const QString shown = QDir::toNativeSeparators(folder);
    // The clinic's data lives there: the owner's alone.
    if (!Files::makePrivateFolder(folder)) {
        reason = QStringLiteral("impossibile creare la cartella \"%1\"").arg(shown);
        return false;
    }
    // Entered only once the folder is known to exist; on failure the working directory stays as it
    // was.
    if (!QDir::setCurrent(folder)) {
        reason = QStringLiteral("impossibile entrare nella cartella \"%1\"").arg(shown);
        return false;
    }
    return true;
}

} // namespace DataFiles
