/*
 * Adds the deletion to the search panel of ClientPanel, whose detail boxes are locked here. The
 * operator searches, selects a line and presses "Elimina", which deletes by the code of that line.
 */
#include "clients/CancellaA.h"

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

void CancellaA::remove()
{
    // The selected line decides, whatever the detail shows.
    const std::optional<qint64> code = selectedClient();
    if (!code)
        return;
    // Missing covers a client deleted elsewhere since the search, and also a line whose code is no
    // number, which is read as 0.
    switch (Clients::remove(m_db, *code)) {
    case Outcome::Done:
        Messages::confirmation(QStringLiteral("Cancellazione effettuata"));
        break;
    case Outcome::Missing:
        reportMissingClient();
        break;
    case Outcome::Failed:
        break;
    }
}
