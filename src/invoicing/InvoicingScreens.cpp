/*
 * Ties the names of the invoicing screens to functions that create them, so that Screens can open
 * a screen knowing only its name. Registering builds no screen: each lambda runs when it is called
 * and returns a new object.
 */
#include "invoicing/AlladataS.h"
#include "invoicing/CancellaSperS.h"
#include "invoicing/DatiFiscaliStudio.h"
#include "invoicing/FatturaElettronica.h"
#include "invoicing/GiornaliereS.h"
#include "invoicing/InvoiceEntry.h"
#include "invoicing/ListaS.h"
#include "invoicing/NotaDiCredito.h"
#include "invoicing/RicercaSperA.h"
#include "invoicing/RicercaSperS.h"
#include "invoicing/ScorriS.h"
#include "invoicing/SistemaTesseraSanitaria.h"
#include "invoicing/Stampas.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

// The strings are the keys of the catalogue, so renaming a class leaves its key untouched unless
// the string is changed too.
void registerInvoicingScreens()
{
    // This entry and the next share the InvoiceEntry code and differ in the name and the Person
    // they hand to it.
    Screens::add(QStringLiteral("InserimentoS"), [] { return new InserimentoS; });
    Screens::add(QStringLiteral("InserimentoSG"), [] { return new InserimentoSG; });
    Screens::add(QStringLiteral("Stampas"), [] { return new Stampas; });
    Screens::add(QStringLiteral("Stampas2"), [] { return new Stampas2; });
    Screens::add(QStringLiteral("CancellaSperS"), [] { return new CancellaSperS; });
    Screens::add(QStringLiteral("RicercaSperA"), [] { return new RicercaSperA; });
    Screens::add(QStringLiteral("RicercaSperS"), [] { return new RicercaSperS; });
    Screens::add(QStringLiteral("GiornaliereS"), [] { return new GiornaliereS; });
    Screens::add(QStringLiteral("AlladataS"), [] { return new AlladataS; });
    Screens::add(QStringLiteral("ListaS"), [] { return new ListaS; });
    Screens::add(QStringLiteral("ScorriS"), [] { return new ScorriS; });
    Screens::add(QStringLiteral("DatiFiscaliStudio"), [] { return new DatiFiscaliStudio; });
    Screens::add(QStringLiteral("FatturaElettronica"), [] { return new FatturaElettronica; });
    Screens::add(QStringLiteral("NotaDiCredito"), [] { return new NotaDiCredito; });
    // Implemented together with NotaDiCredito, which is why no include bears its name.
    Screens::add(QStringLiteral("ElencoNoteDiCredito"), [] { return new ElencoNoteDiCredito; });
    Screens::add(QStringLiteral("SistemaTesseraSanitaria"),
                 [] { return new SistemaTesseraSanitaria; });
}
