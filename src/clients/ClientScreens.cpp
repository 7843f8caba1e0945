/*
 * Registers the client screens in the catalogue, pairing each name with a function that creates
 * the screen with new, so that registering builds no widget and a screen exists only once its
 * function is called.
 */
#include "clients/ClientScreens.h"

#include "clients/CancellaA.h"
#include "clients/InserimentoA.h"
#include "clients/LeggiAnagrafe.h"
#include "clients/ListaA.h"
#include "clients/ModificaA.h"
#include "ui/ScreenCatalog.h"

void addClientScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("InserimentoA"), [] { return new InserimentoA; });
    catalog.add(QStringLiteral("LeggiAnagrafe"), [] { return new LeggiAnagrafe; });
    catalog.add(QStringLiteral("ModificaA"), [] { return new ModificaA; });
    catalog.add(QStringLiteral("CancellaA"), [] { return new CancellaA; });
    catalog.add(QStringLiteral("ListaA"), [] { return new ListaA; });
}
