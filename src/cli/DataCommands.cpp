/*
 * Runs the backup, restore and CSV export commands, each choosing between the server and the local
 * database file with Engine::isServer(). A wrong argument count returns 2 before anything is
 * touched, failed work returns 1 and success returns 0. Backup and export treat their target
 * folder alike: they warn if others can read it, note whether it exists before the work, and hand
 * that note to removeFolderLeftEmpty() on failure.
 */
#include "cli/DataCommands.h"

#include "cli/CommandLine.h"
#include "core/Files.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/safety/Backup.h"
#include "core/safety/Export.h"
#include "core/safety/ServerBackup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Copies and exports hold the clinic's data: a folder others can read is worth a word.
void warnAboutOpenFolder(const QString &folder)
{
    // A folder that does not exist yet gives no warning, and a warning does not stop the command
    // that asked for it.
    if (QFileInfo(folder).isDir()) {
        const QString warning = Files::openFolderWarning(folder);
        if (!warning.isEmpty())
            CommandLine::printError(warning);
    }
}

} // namespace

namespace DataCommands {

int backup(const QStringList &arguments)
{
    if (arguments.size() > 1) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --backup [CARTELLA]"));
        return 2;
    }
    // A folder given by the user is made absolute against the current directory, so the messages
    // and the later cleanup name the same place as the copy does.
    const QString folder =
        arguments.isEmpty() ? Backup::folder() : QFileInfo(arguments.first()).absoluteFilePath();
    warnAboutOpenFolder(folder);
    // Read before make() runs: afterwards the answer could no longer tell a folder the user
    // already had from one that appeared during the attempt.
    const bool existed = QFileInfo::exists(folder);
    if (Engine::isServer()) {
        const ServerBackup::Result copy = ServerBackup::make(folder);
        if (!copy.ok) {
            CommandLine::removeFolderLeftEmpty(folder, existed);
            CommandLine::printError(copy.error);
            return 1;
        }
        CommandLine::print(QStringLiteral("Copia di sicurezza verificata: %1")
                               .arg(QDir::toNativeSeparators(copy.path)));
        return 0;
    }
    const Backup::Result result = Backup::make(folder);
    if (!result.ok) {
        CommandLine::removeFolderLeftEmpty(folder, existed);
        CommandLine::printError(result.error);
        return 1;
    }
    // A copy can succeed and still carry a warning, which is printed as an error line while the
    // status stays 0.
    if (!result.warning.isEmpty())
        CommandLine::printError(result.warning);
    CommandLine::print(QStringLiteral("Copia di sicurezza verificata: %1")
                           .arg(QDir::toNativeSeparators(result.path)));
    return 0;
}

int restore(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --restore FILE"));
        return 2;
    }
    if (Engine::isServer()) {
        const ServerBackup::Result restored = ServerBackup::restore(arguments.first());
        if (!restored.ok) {
            CommandLine::printError(restored.error);
            return 1;
        }
        CommandLine::print(
            QStringLiteral("Database del server ripristinato da %1.")
                .arg(QDir::toNativeSeparators(QFileInfo(arguments.first()).absoluteFilePath())));
        CommandLine::print(QStringLiteral("Il database precedente è conservato in %1")
                               .arg(QDir::toNativeSeparators(restored.path)));
        return 0;
    }
    const Backup::Result result = Backup::restore(arguments.first());
    if (!result.ok) {
        CommandLine::printError(result.error);
        return 1;
    }
    CommandLine::print(
        QStringLiteral("Database %1 ripristinato da %2.")
            .arg(QDir::toNativeSeparators(DatabaseFile::path()),
                 QDir::toNativeSeparators(QFileInfo(arguments.first()).absoluteFilePath())));
    // The line about the earlier database is printed when restore() reports a path for it; an
    // empty path leaves nothing to name.
    if (!result.path.isEmpty())
        CommandLine::print(QStringLiteral("Il database precedente è conservato in %1")
                               .arg(QDir::toNativeSeparators(result.path)));
    return 0;
}

int exportCsv(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --export CARTELLA"));
        return 2;
    }
    const QString folder = QFileInfo(arguments.first()).absoluteFilePath();
    warnAboutOpenFolder(folder);
    const bool existed = QFileInfo::exists(folder);
    const Export::Result result = Engine::isServer() ? Export::serverToCsv(folder)
                                                     : Export::toCsv(folder, DatabaseFile::path());
    // Listed before the result is checked, so the files reported by an export that then failed are
    // named too, ahead of its error.
    for (const QString &file : result.files)
        CommandLine::print(file);
    if (!result.ok) {
        CommandLine::removeFolderLeftEmpty(folder, existed);
        CommandLine::printError(result.error);
        return 1;
    }
    CommandLine::print(
        QStringLiteral("Esportazione completata in %1").arg(QDir::toNativeSeparators(folder)));
    return 0;
}

} // namespace DataCommands
