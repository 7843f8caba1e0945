/*
 * Cancels an invoice found by the number typed and the year in m_year. The constructor ties three
 * buttons to the inherited look-up, to cancel() and to closing the screen. cancel() reads the
 * invoice and its credit notes, asks the user, voids the invoice and reads it again for the boxes.
 * A read that fails, a refusal or a "no" leaves the method before voidInvoice is called.
 */
#include "invoicing/CancellaSperS.h"

#include "core/Surname.h"
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/CreditNotes.h"
#include "core/stores/Invoices.h"
#include "invoicing/VatRateLabel.h"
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
    // No rate before an invoice is shown: the invoice found gives it.
    VatRateLabel::showNone(this, QStringLiteral("Text6"));
}

void CancellaSperS::cancel()
{
    const std::optional<qint64> number = typedNumber(m_number);
    if (!number)
        return;
    // No look-up is needed first, and an invoice already cancelled stays cancelled; the user
    // confirms which invoice goes, as it cannot come back.
    const Connection db;
    // The flag keeps two cases apart: a read that failed ends the method here, while an empty
    // result with the flag unset means that no such invoice exists and gets the "Nessuna Fattura
    // trovata" message. It is looked at after each call, before the result is used.
    bool failed = false;
    const std::optional<Invoice> invoice = Invoices::fetch(db, *number, m_year, &failed);
    if (failed)
        return;
    if (!invoice) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    if (invoice->state == Invoices::Cancelled) {
        Messages::notice(
            QStringLiteral("La fattura N° %1/%2 è già annullata").arg(*number).arg(m_year));
        showWithClient(db, *invoice, false);
        focusNumber();
        return;
    }
    // The credit notes are read before the question, so that the user is not asked to confirm a
    // cancellation that they rule out. An empty text from voidRefusal means that nothing stands in
    // the way.
    const QList<CreditNote> notes = CreditNotes::ofInvoice(db, *number, m_year, &failed);
    if (failed)
        return;
    if (const QString refusal = CreditNotes::voidRefusal(*number, m_year, notes);
        !refusal.isEmpty()) {
        Messages::error(refusal);
        Messages::beep();
        focusNumber();
        return;
    }
    const std::optional<Client> client = Clients::byCode(db, invoice->clientCode, &failed);
    if (failed)
        return;
    QString question =
        QStringLiteral("Annullare la fattura N° %1 del %2").arg(*number).arg(invoice->date);
    // A company has no first name: nothing stands between its name and the question mark.
    if (client)
        question += QStringLiteral(" di %1").arg(
            (Surname::fromStorage(client->surname) + QLatin1Char(' ') + client->firstName)
                .trimmed());
    if (!Messages::ask(question + QStringLiteral("? L'operazione non si può disfare."))) {
        focusNumber();
        return;
    }
    // The invoice may have changed while the question stood open, so the answer of voidInvoice is
    // checked anew: first its own refusal, then whether it was done at all.
    const CreditNotes::Voided voided = CreditNotes::voidInvoice(db, *number, m_year, &failed);
    if (failed)
        return;
    if (!voided.refusal.isEmpty()) {
        Messages::error(voided.refusal);
        Messages::beep();
        focusNumber();
        return;
    }
    if (!voided.done) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        focusNumber();
        return;
    }
    // The invoice is cancelled by now. If the read below gives nothing, the boxes just stay as
    // they were.
    Messages::confirmation(QStringLiteral("Annullo Effettuato"));
    // The boxes show the invoice as it is now, cancelled.
    if (const std::optional<Invoice> now = Invoices::fetch(db, *number, m_year, &failed))
        showWithClient(db, *now, false);
}
