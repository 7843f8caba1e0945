#include "drugs/DrugScreens.h"

#include "drugs/CatalogoFarmaci.h"
#include "ui/ScreenCatalog.h"

void addDrugScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("CatalogoFarmaci"), [] { return new CatalogoFarmaci; });
}
