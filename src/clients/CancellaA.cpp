/*
 * Deletes the client of the selected line after asking for confirmation. The constructor connects
 * the two buttons; remove() then goes through selection, reading of the animals, question and
 * deletion, and stops at the first of these that does not succeed.
 */
#include "clients/CancellaA.h"

#include "core/Surname.h"
#include "core/stores/Clients.h"
#include "core/stores/Patients.h"
#include "ui/Messages.h"

#include <QPushButton>

CancellaA::CancellaA()
    : ClientPanel(QStringLiteral("CancellaA"), QStringLiteral("Cancella Anagrafe"),
                  Detail::ShownOnly)
{
    connect(m_form.button(QStringLiteral("Command4"), QStringLiteral("Elimina")),
            &QPushButton::clicked, this, &CancellaA::remove);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

namespace {

// What the deletion does, the client's animals included: they stay, without an owner.
QString deletionQuestion(const Client &client, const QList<Patient> &animals)
{
    // Trimming removes the joining space when the surname or the first name is empty.
    const QString name =
        (Surname::fromStorage(client.surname) + QLatin1Char(' ') + client.firstName).trimmed();
    if (animals.isEmpty())
        return QStringLiteral("Cancellare il cliente %1?").arg(name);
    if (animals.size() == 1)
        return QStringLiteral("Cancellare il cliente %1 e lasciare senza proprietario il suo "
                              "animale %2?")
            .arg(name, animals.first().name);
    return QStringLiteral("Cancellare il cliente %1 e lasciare senza proprietario i suoi %2 "
                          "animali?")
        .arg(name)
        .arg(animals.size());
}

} // namespace

void CancellaA::remove()
{
    // The selected line decides, whatever the detail shows.
    const std::optional<Client> client = selectedClientRow();
    if (!client)
        return;
    bool failed = false;
    const QList<Patient> animals = Patients::ofOwner(m_db, QString::number(client->code), &failed);
    // The failed flag is tested before the question is built: an empty list from a failed reading
    // would look like a client without animals, and the user would confirm without being told
    // about them.
    if (failed || !Messages::ask(deletionQuestion(*client, animals)))
        return;
    switch (Clients::remove(m_db, client->code)) {
    case Outcome::Done:
        Messages::confirmation(QStringLiteral("Cancellazione effettuata"));
        break;
    // The client may have been removed elsewhere while the question was open, so this outcome has
    // its own report.
    case Outcome::Missing:
        reportMissingClient();
        break;
    case Outcome::Failed:
        break;
    }
}
