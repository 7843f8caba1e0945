/*
 * Prepares a credit note for the electronic invoice writer. find() loads the note, borrows client,
 * recipient and payment type from the credited invoice, then replaces that invoice's figures with
 * the note's own and fills `credits`, which marks the Subject as a credit note. generate() turns
 * each failed lookup into a message and leaves the remaining checks and the writing to
 * ElectronicInvoice::generate().
 */
#include "core/tax/CreditNoteFile.h"

namespace CreditNoteFile {

std::optional<ElectronicInvoice::Subject> find(const Connection &db, qint64 number, int year,
                                               bool *failed)
{
    bool readFailed = false;
    const std::optional<CreditNote> note = CreditNotes::fetch(db, number, year, &readFailed);
    if (failed)
        *failed = readFailed;
    if (!note)
        return std::nullopt;
    // The client and its recipient are the credited invoice's.
    std::optional<ElectronicInvoice::Subject> subject =
        ElectronicInvoice::find(db, note->invoiceNumber, note->invoiceYear, &readFailed);
    if (readFailed) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    // When the credited invoice is not found, the client is looked up by the code in the note's
    // figures and the recipient stays empty.
    if (!subject) {
        subject = ElectronicInvoice::Subject();
        subject->client = Clients::byCode(db, note->figures.clientCode, &readFailed);
        if (readFailed) {
            if (failed)
                *failed = true;
            return std::nullopt;
        }
    }
    // The note is paid back as its invoice was paid.
    const QString payment = subject->invoice.paymentType;
    // This overwrites the whole invoice, so the payment type has to be saved before it.
    subject->invoice = note->figures;
    if (subject->invoice.paymentType.isEmpty())
        subject->invoice.paymentType = payment;
    // The invoice is named by the Numero of its own file.
    Invoice credited;
    credited.number = note->invoiceNumber;
    credited.year = note->invoiceYear;
    credited.date = note->invoiceDate;
    // numberText() needs number, year and date to give the Numero used in the invoice's own file.
    // A date that cannot be read becomes an invalid QDate, which generate() refuses.
    subject->credits = ElectronicInvoice::LinkedInvoice{
        ElectronicInvoice::numberText(credited),
        ElectronicInvoice::invoiceDay(note->invoiceDate).value_or(QDate())};
    return subject;
}

ElectronicInvoice::Outcome generate(qint64 number, int year, const QString &folder)
{
    ElectronicInvoice::Outcome outcome;
    std::optional<ElectronicInvoice::Subject> subject;
    {
        const Connection db;
        if (!db.isOpen()) {
            outcome.problems << QStringLiteral("Impossibile aprire il database");
            return outcome;
        }
        bool failed = false;
        subject = find(db, number, year, &failed);
        if (failed) {
            outcome.problems << QStringLiteral("Impossibile leggere la nota di credito dal "
                                               "database");
            return outcome;
        }
    }
    if (!subject) {
        outcome.problems << QStringLiteral("Nessuna nota di credito numero %1 dell'anno %2")
                                .arg(number)
                                .arg(year);
        return outcome;
    }
    if (!subject->credits->date.isValid()) {
        outcome.problems << QStringLiteral("La data della fattura %1 non si legge")
                                .arg(subject->credits->number);
        return outcome;
    }
    return ElectronicInvoice::generate(*subject, folder);
}

} // namespace CreditNoteFile
