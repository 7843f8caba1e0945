/*
 * Registers a factory under a name for each patient screen. Nothing is built at registration; each
 * call of a factory creates a new screen.
 */
#include "patients/CancellaP.h"
#include "patients/InserimentoP.h"
#include "patients/ListaP.h"
#include "patients/ModificaP.h"
#include "patients/RicercaP.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerPatientScreens()
{
    // The key equals the name the constructor passes to Screen; keep the two alike.
    Screens::add(QStringLiteral("InserimentoP"), [] { return new InserimentoP; });
    Screens::add(QStringLiteral("RicercaP"), [] { return new RicercaP; });
    Screens::add(QStringLiteral("ModificaP"), [] { return new ModificaP; });
    Screens::add(QStringLiteral("CancellaP"), [] { return new CancellaP; });
    Screens::add(QStringLiteral("CancellaP2"), [] { return new CancellaP2; });
    Screens::add(QStringLiteral("ListaP"), [] { return new ListaP; });
}
