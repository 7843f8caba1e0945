/*
 * Cancels an invoice found by its number within m_year, after a confirmation that names its date
 * and client. The invoice is read first to build the question, then cancelled, then read again to
 * refresh the boxes, all with the same number, year and connection. At each of the first steps a
 * failed query ends the method, while a missing invoice gives a notice and puts the focus back on
 * the number.
 */
#include "invoicing/CancellaSperS.h"

#include "core/Surname.h"
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>

CancellaSperS::CancellaSperS()
    : InvoiceByNumber(QStringLiteral("CancellaSperS"),
                      QStringLiteral("Annulla fattura da Numero fattura"), false)
{
    connect(m_form.button(QStringLiteral("Command3"), QStringLiteral("Ricerca Fattura")),
            &QPushButton::clicked, this, &CancellaSperS::lookUp);
    connect(m_form.button(QStringLiteral("Command1"), QStringLiteral("Annulla")),
            &QPushButton::clicked, this, &CancellaSperS::cancel);
    connect(m_form.button(QStringLiteral("Command2"), QStringLiteral("Esci")),
            &QPushButton::clicked, this, &QWidget::close);
}

void CancellaSperS::cancel()
{
    const std::optional<qint64> number = typedNumber(m_number);
    if (!number)
        return;
    // No look-up is needed first, and an invoice already cancelled stays cancelled; the user
    // confirms which invoice goes, as it cannot come back.
    const Connection db;
    // Tells a query that failed from one that found no row, as both return nothing; without it a
    // database error would be announced as "Nessuna Fattura trovata".
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, *number, m_year, &failed);
    if (failed)
        return;
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    // A client who is no longer found does not stop the cancellation; the question just leaves the
    // name out.
    const std::optional<Client> client = Clients::byCode(db, invoice->clientCode, &failed);
    if (failed)
        return;
    QString question =
        QStringLiteral("Annullare la fattura N° %1 del %2").arg(*number).arg(invoice->date);
    if (client)
        question += QStringLiteral(" di %1 %2")
                        .arg(Surname::fromStorage(client->surname), client->firstName);
    if (!Messages::ask(question + QStringLiteral("? L'operazione non si può disfare."))) {
        focusNumber();
        return;
    }
    const bool found = Invoices::cancel(db, *number, m_year, &failed);
    if (failed)
        return;
    // The row can have gone while the question was open, so the earlier fetch does not settle
    // this.
    if (!found) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    Messages::confirmation(QStringLiteral("Annullo Effettuato"));
    // The boxes show the invoice as it is now, cancelled.
    if (const std::optional<Invoice> now = Invoices::fetch(db, *number, m_year, &failed))
        showWithClient(db, *now, false);
}
