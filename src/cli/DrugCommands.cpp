/*
 * Imports a CSV list of medicines into the catalogue of an existing database and prints the
 * summary lines. The argument count, the database and the file are checked in that order before a
 * connection is opened, so a mistaken call ends without reaching the import.
 */
#include "cli/DrugCommands.h"

#include "cli/CommandLine.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/stores/DrugCatalogue.h"

#include <QDir>
#include <QFileInfo>

namespace CommandLine {

int importDrugs(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        printError(QStringLiteral("Uso: zampalog --importa-farmaci FILE.csv"));
        return 2;
    }
    // The catalogue belongs to a clinic's data: a folder without it is a mistaken folder.
    if (!Engine::isServer() && !QFileInfo::exists(DatabaseFile::path())) {
        printError(QStringLiteral("Catalogo non importato: nessun database in %1 (%2); avviare "
                                  "il programma dalla cartella del database.")
                       .arg(QDir::toNativeSeparators(QDir::currentPath()),
                            QString::fromLatin1(DatabaseFileName)));
        return 2;
    }
    // isFile() also refuses a folder with that name. The status is 1, as for a refused import, not
    // the 2 of a wrong call.
    if (!QFileInfo(arguments.first()).isFile()) {
        printError(QStringLiteral("Catalogo non importato: il file %1 non esiste.")
                       .arg(QDir::toNativeSeparators(arguments.first())));
        return 1;
    }
    const Connection db;
    if (!db.isOpen())
        return 1;
    const DrugCatalogue::ImportSummary summary = DrugCatalogue::importFile(db, arguments.first());
    const QStringList lines = summary.lines();
    // The same lines report success and failure; imported() decides both the stream they go to and
    // the exit status.
    for (const QString &line : lines) {
        if (summary.imported())
            print(line);
        else
            printError(line);
    }
    return summary.imported() ? 0 : 1;
}

} // namespace CommandLine
