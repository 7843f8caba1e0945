#include "records/InserimentoF.h"
#include "records/InserimetoSP.h"
#include "records/StoricoSP.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerRecordScreens()
{
    Screens::add(QStringLiteral("InserimetoSP"), [] { return new InserimetoSP; });
    Screens::add(QStringLiteral("StoricoSP"), [] { return new StoricoSP; });
    Screens::add(QStringLiteral("InserimentoF"), [] { return new InserimentoF; });
}
