#include "clients/InserimentoA.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerClientScreens()
{
    Screens::add(QStringLiteral("InserimentoA"), [] { return new InserimentoA; });
}
