#include "shell/ShellScreens.h"

#include "shell/CambiaPassword.h"
#include "shell/Diritti.h"
#include "shell/Inizio.h"
#include "shell/RegistroAttivita.h"
#include "shell/Utenti.h"
#include "ui/ScreenCatalog.h"

void addShellScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("Inizio"), [] { return new Inizio; });
    catalog.add(QStringLiteral("Utenti"), [] { return new Utenti; });
    catalog.add(QStringLiteral("Diritti"), [] { return new Diritti; });
    catalog.add(QStringLiteral("CambiaPassword"), [] { return new CambiaPassword; });
    catalog.add(QStringLiteral("RegistroAttivita"), [] { return new RegistroAttivita; });
}
