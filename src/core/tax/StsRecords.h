#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The invoices a veterinarian sends each year to the Sistema Tessera Sanitaria: every invoice
// of that year whose client is a natural person ("Fisica") without partita IVA, as one
// documentoSpesa. The table InviiSistemaTS keeps the life of each record (what was sent, when,
// with which operation and protocollo, and the outcome), so that an invoice changed after it
// was sent goes again as a variation (V), a cancelled one as a cancellation (C), a rejected one
// again as new (I), and nothing goes twice with the same operation. A credit note on such an
// invoice goes as a refund (R) in the year of its date, naming the invoice it refunds; it is
// kept with its own year and its number made negative, apart from the invoices.
namespace Sts {

// One documentoSpesa as it is sent, the codice fiscale in clear (it is encrypted in the file).
struct Document
{
    int invoiceYear = 0;      // the invoice's numbering year (anno_riferimento)
    qint64 invoiceNumber = 0; // a credit note's number, negative
    QChar operation;          // 'I', 'V', 'C', or 'R' for a credit note
    QString vatNumber;        // the studio's partita IVA
    QDate issued;             // dataEmissione
    QString number;           // numDocumento: the number as the invoice prints it
    QDate paid;               // dataPagamento: the invoice date (no other payment date is kept)
    QString taxCode;          // cfCittadino in clear; empty when the client opposed
    bool opposed = false;     // flagOpposizione
    bool traced = true;       // pagamentoTracciato: every payment but cash
    qint64 amountCents = 0;   // importo: the invoice's total paid, fees, ENPAV and IVA
    qint64 stampCents = 0;    // a stamp duty the client paid, on a line of its own (flat rate)
    QString vatRate;          // aliquotaIVA ("22.00"), or empty with vatNature
    QString vatNature;        // naturaIVA ("N2.2"), for an invoice outside IVA
    // A credit note's idRimborso: the date and numDocumento of the invoice it refunds.
    QDate refundedIssued;
    QString refundedNumber;

    bool isRefund() const { return !refundedNumber.isEmpty(); }

    // Everything sent, in one line: a change of any of it makes a variation.
    QString summary() const;
    static std::optional<Document> fromSummary(const QString &text);
};

// An invoice that cannot be sent, and why, in Italian.
struct Refusal
{
    int invoiceYear = 0;
    qint64 invoiceNumber = 0;
    QString message;
};

// What the next sending of a year holds.
struct Plan
{
    QList<Document> documents; // in invoice order, cancellations first
    QList<Refusal> refusals;   // invoices left out, the others go on
    QStringList problems;      // what stops the whole sending (the studio's data)
};

// The first day of the tax year whose invoices are due, and their deadline: 16 March of the
// next year.
QDate deadline(int year);
// The year a user works on today: the previous one until its deadline, then the current one.
int yearDueOn(const QDate &today);

// The credit note's numDocumento: "NC3" for note 3, apart from the invoices' numbers.
QString creditNoteNumber(qint64 number);

// A stored value as a message shows it: a control character (a NUL) becomes "?", so that it
// neither cuts the message nor joins it to the next.
QString readable(const QString &text);

// The invoice's text as the messages name it: "La fattura 12/2026 di Rossi Mario".
QString invoiceLabel(const Invoice &invoice, const QString &clientName);

// Reads the year's invoices, the clients and the kept life of the records and works out what
// the next sending holds. std::nullopt after reporting a database failure.
std::optional<Plan> plan(const Connection &db, int year);

// Marks or clears the client's opposition on the invoice. False after reporting a failure.
bool setOpposed(const Connection &db, int invoiceYear, qint64 invoiceNumber, bool opposed);
bool isOpposed(const Connection &db, int invoiceYear, qint64 invoiceNumber, bool *failed = nullptr);

// The life of the records.
inline const QString Prepared = QStringLiteral("preparato");
inline const QString Sent = QStringLiteral("inviato");
inline const QString Accepted = QStringLiteral("accolto");
inline const QString Rejected = QStringLiteral("scartato");

struct Sending
{
    qint64 code = 0;
    int year = 0; // the tax year
    int invoiceYear = 0;
    qint64 invoiceNumber = 0;
    QChar operation;
    QString summary; // Document::summary() of what was sent
    QString file;    // the zip's name
    QString preparedOn;
    QString protocol;
    QString sentOn;
    QString state;   // Prepared, Sent, Accepted, Rejected
    QString outcome; // the service's words (the reason of a rejection)
};

// Every row kept for the tax year, oldest first. std::nullopt after reporting a failure.
std::optional<QList<Sending>> sendings(const Connection &db, int year);
// Forgets the year's records prepared and never sent (their file is superseded) and returns the
// names of their files. std::nullopt after reporting a failure.
std::optional<QStringList> dropPrepared(const Connection &db, int year);
// Records the documents as prepared in that file. False after reporting a failure.
bool recordPrepared(const Connection &db, int year, const QList<Document> &documents,
                    const QString &file);
// The file's records were accepted by the service with that protocollo. False when no record
// of that file was still prepared (nothing recorded) or after reporting a failure.
bool recordSent(const Connection &db, int year, const QString &file, const QString &protocol);
// The outcome of a sending: every record of the protocollo accepted, or rejected with the
// reason; `rejected` names the documents (by number) rejected alone, with their reasons.
struct DocumentError
{
    QString number; // numDocumento
    QString issued; // dataEmissione, ISO
    QString message;
};
// A document the service says it already holds ("GIA' PRESENTE") is recorded as accepted,
// with the service's words: a later change goes as a variation.
bool recordOutcome(const Connection &db, const QString &protocol, const QString &state,
                   const QString &outcome, const QList<DocumentError> &rejected = {});
// True when the service's words say it already holds the document.
bool isAlreadyHeld(const QString &message);

// The state of each invoice of the year as the screen shows it.
struct Row
{
    int invoiceYear = 0;
    qint64 invoiceNumber = 0; // a credit note's number, negative
    bool creditNote = false;
    QString date;
    QString client;
    QString amount;
    QString state; // "da inviare", "inviata", "accolta", "scartata: ..."...
    QString protocol;
    bool opposed = false;
};
std::optional<QList<Row>> rows(const Connection &db, int year);

} // namespace Sts
