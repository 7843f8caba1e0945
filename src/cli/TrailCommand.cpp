/*
 * Verifies the chain of recorded events on an open connection and reports whether it is whole or
 * where it breaks.
 */
#include "cli/TrailCommand.h"

#include "cli/CommandLine.h"
#include "core/db/Database.h"
#include "core/stores/Trail.h"

int verifyTrail(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --verifica-registro"));
        return 2;
    }
    const Connection db;
    if (!db.isOpen())
        return 1;
    const Trail::Check check = Trail::verify(db);
    // Without a complete reading there is no verdict, so neither message below is printed. In
    // those messages, events is the total for a whole chain, but the count before the break for a
    // broken one.
    if (!check.read)
        return 1;
    if (check.whole) {
        CommandLine::print(QStringLiteral("Registro integro: %1 eventi").arg(check.events));
        return 0;
    }
    CommandLine::printError(
        QStringLiteral("Registro interrotto all'evento %1: %2. Gli eventi prima di questo (%3) "
                       "sono integri.")
            .arg(check.brokenAt)
            .arg(check.why)
            .arg(check.events));
    return 1;
}
