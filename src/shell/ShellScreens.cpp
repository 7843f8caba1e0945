/*
 * Registers a factory that makes a new main window at each call.
 */
#include "shell/Inizio.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerShellScreens()
{
    Screens::add(QStringLiteral("Inizio"), [] { return new Inizio; });
}
