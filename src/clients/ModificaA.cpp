/*
 * Saves edits to the client currently shown in the panel. modify() needs a shown client, copies
 * the boxes into a new record, has malformed values confirmed and only then updates the store.
 */
#include "clients/ModificaA.h"

#include "clients/ClientChecks.h"
#include "ui/Messages.h"

#include <QPushButton>

ModificaA::ModificaA()
    : ClientPanel(QStringLiteral("ModificaA"), QStringLiteral("Modifica Soggetto"),
                  Detail::Editable)
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Modifica")),
            &QPushButton::clicked, this, &ModificaA::modify);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void ModificaA::modify()
{
    if (!m_shownClient) {
        reportNoSelection();
        return;
    }
    // Only the code and the fields named by detailBoxes() are set; the others reach update() with
    // their defaults.
    Client client;
    client.code = *m_shownClient;
    Sections::readRow(this, client, detailBoxes());
    if (!ClientChecks::confirmMalformed(this, client))
        return;
    switch (Clients::update(m_db, client)) {
    case Outcome::Done:
        break;
    case Outcome::Missing:
        reportMissingClient();
        return;
    case Outcome::Failed:
        return;
    }
    // Reached only after Outcome::Done, so data from a failed update still counts as unsaved when
    // the screen closes.
    inputSaved();
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}
