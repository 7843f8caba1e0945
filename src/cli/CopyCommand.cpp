/*
 * Copies one database into another through DatabaseCopy and turns the outcome into an exit status.
 * Wrong arguments or a missing source file end with 2 before the copy starts, a failed copy ends
 * with 1, and a successful one prints its count lines and ends with 0.
 */
#include "cli/CopyCommand.h"

#include "cli/CommandLine.h"
#include "core/db/DatabaseFile.h"
#include "core/safety/DatabaseCopy.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isAddress(const QString &side)
{
    return side.startsWith(QLatin1String("postgresql:")) ||
           side.startsWith(QLatin1String("postgres:"));
}

} // namespace

int copyDatabase(const QStringList &arguments)
{
    if (arguments.size() != 2) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --copy-database DA A"));
        return 2;
    }
    // A source file that is not there is a wrong path, refused as every command refuses a
    // folder without a database; one that is there is made its owner's own.
    if (!isAddress(arguments[0])) {
        const QFileInfo source(arguments[0]);
        if (!source.exists()) {
            CommandLine::printError(
                QStringLiteral("ERRORE: nessun database in %1 (%2): controllare il percorso del "
                               "database da copiare. Non è stato creato né modificato nessun "
                               "file.")
                    .arg(QDir::toNativeSeparators(source.absolutePath()), source.fileName()));
            return 2;
        }
        // A source that exists but is not a regular file, such as a folder, skips the tightening
        // and still reaches copy(), whose error is then the one shown.
        if (source.isFile())
            DatabaseFile::tightenFiles(source.absoluteFilePath());
    }
    const DatabaseCopy::Result result = DatabaseCopy::copy(arguments[0], arguments[1]);
    if (!result.ok) {
        CommandLine::printError(result.error);
        return 1;
    }
    for (const QString &line : result.counts)
        CommandLine::print(line);
    CommandLine::print(QStringLiteral("Copia completata e verificata: ogni tabella ha nella "
                                      "copia le stesse righe dell'origine."));
    return 0;
}
