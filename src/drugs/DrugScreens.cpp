/*
 * Registers four drug screens with the given catalogue, each under a name and with a function that
 * makes a new screen every time it is called.
 */
#include "drugs/DrugScreens.h"

#include "drugs/CatalogoFarmaci.h"
#include "drugs/ElenchiREV.h"
#include "drugs/MagazzinoFarmaci.h"
#include "drugs/Ricetta.h"
#include "ui/ScreenCatalog.h"

void addDrugScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("CatalogoFarmaci"), [] { return new CatalogoFarmaci; });
    catalog.add(QStringLiteral("MagazzinoFarmaci"), [] { return new MagazzinoFarmaci; });
    catalog.add(QStringLiteral("ElenchiREV"), [] { return new ElenchiREV; });
    catalog.add(QStringLiteral("Ricetta"), [] { return new Ricetta; });
}
