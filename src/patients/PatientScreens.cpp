/*
 * Registers a factory for each patient screen under the name the catalogue knows it by. Nothing is
 * built here: a screen comes into being when its lambda is called.
 */
#include "patients/PatientScreens.h"

#include "patients/CancellaP.h"
#include "patients/InserimentoP.h"
#include "patients/ListaP.h"
#include "patients/ModificaP.h"
#include "patients/RicercaP.h"
#include "patients/StoriaP.h"
#include "ui/ScreenCatalog.h"

void addPatientScreens(ScreenCatalog &catalog)
{
    // Every call makes a new screen on the heap and hands over the bare pointer.
    catalog.add(QStringLiteral("InserimentoP"), [] { return new InserimentoP; });
    catalog.add(QStringLiteral("RicercaP"), [] { return new RicercaP; });
    catalog.add(QStringLiteral("ModificaP"), [] { return new ModificaP; });
    catalog.add(QStringLiteral("CancellaP"), [] { return new CancellaP; });
    catalog.add(QStringLiteral("CancellaP2"), [] { return new CancellaP2; });
    catalog.add(QStringLiteral("ListaP"), [] { return new ListaP; });
    catalog.add(QStringLiteral("StoriaP"), [] { return new StoriaP; });
}
