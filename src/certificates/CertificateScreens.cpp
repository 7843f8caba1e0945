#include "certificates/AttestatoMicrochip.h"
#include "certificates/ProcedureDia.h"
#include "certificates/Trattpers.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerCertificateScreens()
{
    Screens::add(QStringLiteral("Trattpers"), [] { return new Trattpers; });
    Screens::add(QStringLiteral("ProcedureDia"), [] { return new ProcedureDia; });
    Screens::add(QStringLiteral("AttestatoMicrochip"), [] { return new AttestatoMicrochip; });
}
