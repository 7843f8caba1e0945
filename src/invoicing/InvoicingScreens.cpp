/*
 * Registers the invoicing screens with the catalogue, pairing a string key with a lambda that
 * builds the screen. Registering constructs no screen: `new` runs when a lambda is called, so the
 * database reads and form building in a screen's constructor wait until then.
 */
#include "invoicing/InvoicingScreens.h"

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
#include "ui/ScreenCatalog.h"

// A rename touches more than this list: the constructors of NotaDiCredito, ElencoNoteDiCredito and
// SistemaTesseraSanitaria pass the same text as their key to Screen.
void addInvoicingScreens(ScreenCatalog &catalog)
{
    // The lambda captures nothing and keeps no pointer, so two calls give two independent screens.
    catalog.add(QStringLiteral("InserimentoS"), [] { return new InserimentoS; });
    catalog.add(QStringLiteral("InserimentoSG"), [] { return new InserimentoSG; });
    catalog.add(QStringLiteral("Stampas"), [] { return new Stampas; });
    catalog.add(QStringLiteral("Stampas2"), [] { return new Stampas2; });
    catalog.add(QStringLiteral("CancellaSperS"), [] { return new CancellaSperS; });
    catalog.add(QStringLiteral("RicercaSperA"), [] { return new RicercaSperA; });
    catalog.add(QStringLiteral("RicercaSperS"), [] { return new RicercaSperS; });
    catalog.add(QStringLiteral("GiornaliereS"), [] { return new GiornaliereS; });
    catalog.add(QStringLiteral("AlladataS"), [] { return new AlladataS; });
    catalog.add(QStringLiteral("ListaS"), [] { return new ListaS; });
    catalog.add(QStringLiteral("ScorriS"), [] { return new ScorriS; });
    catalog.add(QStringLiteral("DatiFiscaliStudio"), [] { return new DatiFiscaliStudio; });
    catalog.add(QStringLiteral("FatturaElettronica"), [] { return new FatturaElettronica; });
    catalog.add(QStringLiteral("NotaDiCredito"), [] { return new NotaDiCredito; });
    // Declared in NotaDiCredito.h together with NotaDiCredito, hence no include of its own.
    catalog.add(QStringLiteral("ElencoNoteDiCredito"), [] { return new ElencoNoteDiCredito; });
    catalog.add(QStringLiteral("SistemaTesseraSanitaria"),
                [] { return new SistemaTesseraSanitaria; });
}
