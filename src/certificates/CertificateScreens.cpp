/*
 * Registers with Screens, by name, a factory for the certificate and consent screens.
 */
#include "certificates/AttestatoMicrochip.h"
#include "certificates/CertRabbia.h"
#include "certificates/CertificatoMorte.h"
#include "certificates/ProcedureDia.h"
#include "certificates/Trattpers.h"
#include "certificates/dimissione.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerCertificateScreens()
{
    // The name equals the one the constructor passes to DocumentScreen, so change both together.
    // The lambda runs new when it is called, giving a new screen each time.
    Screens::add(QStringLiteral("Trattpers"), [] { return new Trattpers; });
    Screens::add(QStringLiteral("ProcedureDia"), [] { return new ProcedureDia; });
    Screens::add(QStringLiteral("AttestatoMicrochip"), [] { return new AttestatoMicrochip; });
    Screens::add(QStringLiteral("CertRabbia"), [] { return new CertRabbia; });
    Screens::add(QStringLiteral("CertificatoMorte"), [] { return new CertificatoMorte; });
    Screens::add(QStringLiteral("dimissione"), [] { return new dimissione; });
}
