/*
 * Registers a factory for the RefertoUrine screen under that same name.
 */
#include "printing/RefertoUrine.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerReportScreens()
{
    Screens::add(QStringLiteral("RefertoUrine"), [] { return new RefertoUrine; });
}
