/*
 * Changes a stored client: once "Dettaglio" has filled the panel's boxes, "Modifica" reads them
 * all into a new Client and updates the row with the code in m_shownClient. The consent box is
 * outside the panel's table, so it is set and read separately.
 */
#include "clients/ModificaA.h"

#include "clients/ClientChecks.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QPushButton>

ModificaA::ModificaA()
    : ClientPanel(QStringLiteral("ModificaA"), QStringLiteral("Modifica Soggetto"),
                  Detail::Editable)
{
    // Typed data is saved here: closing with some not saved asks first.
    askBeforeDroppingInput();
    // Under the detail boxes, so that none of them moves.
    m_consent = new QCheckBox(QStringLiteral("Accetta i promemoria degli appuntamenti"));
    m_consent->setObjectName(QStringLiteral("Check1"));
    m_consent->setChecked(true);
    m_form.add(m_consent);
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Modifica")),
            &QPushButton::clicked, this, &ModificaA::modify);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void ModificaA::clientShown(const Client &client)
{
    // Only "no", in upper or lower case, unticks the box; an empty value counts as consent and
    // becomes "si" at the next save.
    m_consent->setChecked(
        client.messageConsent.compare(QStringLiteral("no"), Qt::CaseInsensitive) != 0);
}

void ModificaA::modify()
{
    if (!m_shownClient) {
        reportNoSelection();
        return;
    }
    Client client;
    client.code = *m_shownClient;
    Sections::readRow(this, client, detailBoxes());
    client.messageConsent = m_consent->isChecked() ? QStringLiteral("si") : QStringLiteral("no");
    if (!ClientChecks::confirmMalformed(this, client))
        return;
    // Only Done reaches inputSaved(); after the other outcomes the typed data still count as
    // unsaved.
    switch (Clients::update(m_db, client)) {
    case Outcome::Done:
        break;
    case Outcome::Missing:
        reportMissingClient();
        return;
    case Outcome::Failed:
        return;
    }
    inputSaved();
    Messages::confirmation(QStringLiteral("Aggiornamento effettuato"));
}
