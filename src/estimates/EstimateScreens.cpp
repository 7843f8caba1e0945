/*
 * Registers the name "Preventivo" with a function that makes a new estimate screen.
 */
#include "estimates/Preventivo.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerEstimateScreens()
{
    Screens::add(QStringLiteral("Preventivo"), [] { return new Preventivo; });
}
