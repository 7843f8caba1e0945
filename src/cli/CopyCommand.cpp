/*
 * Runs the database copy from the command line and turns its result into messages and an exit
 * status: 2 for wrong arguments, 1 for a failed copy, 0 for success.
 */
#include "cli/CopyCommand.h"

#include "cli/CommandLine.h"
#include "core/safety/DatabaseCopy.h"

int copyDatabase(const QStringList &arguments)
{
    if (arguments.size() != 2) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --copy-database DA A"));
        return 2;
    }
    const DatabaseCopy::Result result = DatabaseCopy::copy(arguments[0], arguments[1]);
    if (!result.ok) {
        CommandLine::printError(result.error);
        return 1;
    }
    // The counts are printed only once the copy has succeeded.
    for (const QString &line : result.counts)
        CommandLine::print(line);
    CommandLine::print(QStringLiteral("Copia completata e verificata: ogni tabella ha nella "
                                      "copia le stesse righe dell'origine."));
    return 0;
}
