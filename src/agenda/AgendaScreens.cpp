/*
 * Ties the name of each agenda screen to a function that builds it, so that code elsewhere can
 * open one by name without including its class.
 */
#include "agenda/Agenda.h"
#include "agenda/InserisciNota.h"
#include "agenda/Legginota.h"
#include "agenda/PostaRichiami.h"
#include "agenda/Richiami.h"
#include "agenda/RichiamiScadenza.h"
#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerAgendaScreens()
{
    Screens::add(QStringLiteral("Agenda"), [] { return new Agenda; });
    // Agenda::pick opens the note entry by this exact string, so the two must change together.
    Screens::add(QStringLiteral("InserisciNota"), [] { return new InserisciNota; });
    Screens::add(QStringLiteral("Legginota"), [] { return new Legginota; });
    Screens::add(QStringLiteral("Richiami"), [] { return new Richiami; });
    Screens::add(QStringLiteral("RichiamiScadenza"), [] { return new RichiamiScadenza; });
    Screens::add(QStringLiteral("PostaRichiami"), [] { return new PostaRichiami; });
}
