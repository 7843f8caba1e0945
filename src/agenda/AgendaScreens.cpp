#include "agenda/Agenda.h"
#include "agenda/InserisciNota.h"
#include "agenda/Legginota.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerAgendaScreens()
{
    Screens::add(QStringLiteral("Agenda"), [] { return new Agenda; });
    Screens::add(QStringLiteral("InserisciNota"), [] { return new InserisciNota; });
    Screens::add(QStringLiteral("Legginota"), [] { return new Legginota; });
}
