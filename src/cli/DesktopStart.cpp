/*
 * Moves the program into the user's work folder, then lets the interface start; on failure it ends
 * with 1.
 */
#include "cli/DesktopStart.h"

#include "cli/CommandLine.h"
#include "core/DataFiles.h"

namespace CommandLine {

int startInUserFolder(const QStringList &)
{
    QString reason;
    if (!DataFiles::enterUserWorkFolder(reason)) {
        printError(QStringLiteral("Zampalog non si avvia: %1").arg(reason));
        return 1;
    }
    return StartInterface;
}

} // namespace CommandLine
