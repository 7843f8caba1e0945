/*
 * Registers the five client screens in the catalog, each under its class name with a function that
 * creates a new one when called; registering them builds no screen.
 */
#include "clients/CancellaA.h"
#include "clients/InserimentoA.h"
#include "clients/LeggiAnagrafe.h"
#include "clients/ListaA.h"
#include "clients/ModificaA.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerClientScreens()
{
    Screens::add(QStringLiteral("InserimentoA"), [] { return new InserimentoA; });
    Screens::add(QStringLiteral("LeggiAnagrafe"), [] { return new LeggiAnagrafe; });
    Screens::add(QStringLiteral("ModificaA"), [] { return new ModificaA; });
    Screens::add(QStringLiteral("CancellaA"), [] { return new CancellaA; });
    Screens::add(QStringLiteral("ListaA"), [] { return new ListaA; });
}
