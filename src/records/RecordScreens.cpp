/*
 * Ties the three record screens to their names through factories, so none of them is built while
 * the catalogue is being filled.
 */
#include "records/RecordScreens.h"

#include "records/InserimentoF.h"
#include "records/InserimetoSP.h"
#include "records/StoricoSP.h"
#include "ui/ScreenCatalog.h"

void addRecordScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("InserimetoSP"), [] { return new InserimetoSP; });
    catalog.add(QStringLiteral("StoricoSP"), [] { return new StoricoSP; });
    catalog.add(QStringLiteral("InserimentoF"), [] { return new InserimentoF; });
}
