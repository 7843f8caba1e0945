/*
 * Registers the estimate screen under the name "Preventivo", with a function that builds it.
 */
#include "estimates/EstimateScreens.h"

#include "estimates/Preventivo.h"
#include "ui/ScreenCatalog.h"

void addEstimateScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("Preventivo"), [] { return new Preventivo; });
}
