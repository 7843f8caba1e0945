/*
 * Registers the agenda's screens in the catalogue, each under its name with a function that builds
 * it. Some of these functions keep a reference to the catalogue to find or open other screens, so
 * it must still exist when they run.
 */
#include "agenda/AgendaScreens.h"

#include "agenda/Agenda.h"
#include "agenda/Appuntamenti.h"
#include "agenda/InserisciNota.h"
#include "agenda/Legginota.h"
#include "agenda/ListaAppuntamenti.h"
#include "agenda/PostaRichiami.h"
#include "agenda/Richiami.h"
#include "agenda/RichiamiScadenza.h"
#include "ui/ScreenCatalog.h"

void addAgendaScreens(ScreenCatalog &catalog)
{
    // Picking a day in the calendar opens the note entry, which takes the day last picked
    // when it opens; an open one keeps the day it opened with.
    catalog.add(QStringLiteral("Agenda"), [&catalog] {
        auto *agenda = new Agenda;
        // The calendar is also the context of the connection, which therefore ends when that
        // calendar is destroyed.
        QObject::connect(agenda, &Agenda::dayPicked, agenda,
                         [&catalog] { catalog.open(QStringLiteral("InserisciNota")); });
        return agenda;
    });
    catalog.add(QStringLiteral("InserisciNota"), [&catalog] {
        // The cast gives null when no calendar is found, and the note entry then gets an empty
        // day.
        const auto *agenda = qobject_cast<const Agenda *>(catalog.find(QStringLiteral("Agenda")));
        return new InserisciNota(agenda ? agenda->pickedDay() : QString());
    });
    catalog.add(QStringLiteral("Legginota"), [] { return new Legginota; });
    catalog.add(QStringLiteral("Appuntamenti"), [] { return new Appuntamenti; });
    catalog.add(QStringLiteral("ListaAppuntamenti"), [&catalog] {
        // The list gets a function that opens screens by name rather than the catalogue itself.
        return new ListaAppuntamenti(
            [&catalog](const QString &name) { return catalog.open(name); });
    });
    catalog.add(QStringLiteral("Richiami"), [] { return new Richiami; });
    catalog.add(QStringLiteral("RichiamiScadenza"), [] { return new RichiamiScadenza; });
    catalog.add(QStringLiteral("PostaRichiami"), [] { return new PostaRichiami; });
}
