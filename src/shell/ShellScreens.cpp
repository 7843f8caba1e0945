#include "shell/ShellScreens.h"

#include "shell/Inizio.h"
#include "ui/ScreenCatalog.h"

void addShellScreens(ScreenCatalog &catalog)
{
    catalog.add(QStringLiteral("Inizio"), [] { return new Inizio; });
}
