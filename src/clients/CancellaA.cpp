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
    Query remove(m_db, QStringLiteral("DELETE FROM Anagrafica WHERE Codice_cliente = :code"));
    remove.bind(QStringLiteral(":code"), *code);
    if (!remove.exec())
        return;
    if (remove.numRowsAffected() == 0) {
        reportMissingClient();
        return;
    }
    Messages::confirmation(QStringLiteral("Cancellazione effettuata"));
}
