/*
 * Registers the certificate screens in the catalogue, each under a name and with a function that
 * makes it.
 */
#include "certificates/CertificateScreens.h"

#include "certificates/AttestatoMicrochip.h"
#include "certificates/CertRabbia.h"
#include "certificates/CertificatoMorte.h"
#include "certificates/ProcedureDia.h"
#include "certificates/Trattpers.h"
#include "certificates/dimissione.h"
#include "ui/ScreenCatalog.h"

// No screen is built here: each call of a lambda makes a new one. For CertRabbia the key equals
// the name its constructor passes to DocumentScreen.
void addCertificateScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("Trattpers"), [] { return new Trattpers; });
    catalog.add(QStringLiteral("ProcedureDia"), [] { return new ProcedureDia; });
    catalog.add(QStringLiteral("AttestatoMicrochip"), [] { return new AttestatoMicrochip; });
    catalog.add(QStringLiteral("CertRabbia"), [] { return new CertRabbia; });
    catalog.add(QStringLiteral("CertificatoMorte"), [] { return new CertificatoMorte; });
    catalog.add(QStringLiteral("dimissione"), [] { return new dimissione; });
}
