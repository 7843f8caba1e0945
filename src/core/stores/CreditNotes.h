#pragma once

#include "core/db/Database.h"
#include "core/stores/Invoices.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// A credit note (nota di credito): it credits an issued invoice in whole or in part, fee by fee,
// with the invoice's own rate and regime. Its `figures` are the note's own year, number and date
// with the credited fees and the amounts worked out from them, in the shape of an invoice.
struct CreditNote
{
    Invoice figures;
    int invoiceYear = 0;
    qint64 invoiceNumber = 0;
    QString invoiceDate; // the credited invoice's date, as stored
    QString reason;      // causale
};

namespace CreditNotes {

// The six fees in screen order: visit, vaccines, surgery, medical, laboratory, therapy.
inline constexpr int FeeCount = 6;
using Fees = std::array<double, FeeCount>;
// Their names, as the entry screens label them.
const QStringList &feeNames();

// An invoice's fees in that order, an absent one as 0.
Fees feesOf(const Invoice &invoice);

// Whether `fees`, after `already`, credit what is left of every fee of the invoice.
bool completes(const Invoice &invoice, const Fees &already, const Fees &fees);

// The note that credits `fees` of `invoice` when `already` has been: the fees' sum worked out as
// the invoice was, at its rate, in its regime and for its kind of client (the note's year,
// number and date are left empty). In the flat-rate regime the note owes its own stamp duty
// above the threshold, borne by the studio; the stamp duty the client paid on the invoice is
// given back once, by the note that completes the credit, since until then the invoice stands
// for what is left and its stamp duty with it.
Invoice figures(const Invoice &invoice, const Fees &fees, const Fees &already = {});

// What of each fee of the invoice earlier notes have credited. std::nullopt after reporting a
// failure.
std::optional<Fees> credited(const Connection &db, int invoiceYear, qint64 invoiceNumber);

// Why `fees` cannot be credited on `invoice`, in Italian, when `already` has been; empty when
// they can: the invoice is issued, each fee is not negative and, with what was already
// credited, not more than the invoice's, and something is credited.
QString refusal(const Invoice &invoice, const Fees &already, const Fees &fees);

// Why `date` cannot be a note's date on `invoice`, in Italian; empty when it can: a real day,
// not before the invoice's, not after today.
QString dateRefusal(const Invoice &invoice, const QString &date);

struct Stored
{
    qint64 number = 0; // 0 when refused or failed
    QString refusal;   // why it was refused; empty after a failure (already reported)
};
// Gives the note the next number of `year` and writes it, in one transaction in which the
// invoice and what earlier notes credited are read again and checked: two desks never give the
// same number and never credit together more than the invoice holds.
Stored store(const Connection &db, int year, qint64 invoiceNumber, int invoiceYear,
             const Fees &fees, const QString &date, const QString &reason);

// The note with that number in that year; `failed` tells a failure (already reported) apart.
std::optional<CreditNote> fetch(const Connection &db, qint64 number, int year,
                                bool *failed = nullptr);
// The notes of a year, in number order.
QList<CreditNote> ofYear(const Connection &db, int year, bool *failed = nullptr);
// The notes of one invoice, in number order.
QList<CreditNote> ofInvoice(const Connection &db, qint64 invoiceNumber, int invoiceYear,
                            bool *failed = nullptr);

// The longest reason a note keeps: what its printed page holds.
inline constexpr int ReasonLength = 1000;

// "NOTA DI CREDITO N° 3/2026".
QString title(const CreditNote &note);

// Why an invoice credited by `notes` is not voided, naming them, in Italian; empty when no note
// credits it. A note is a document already issued that names the invoice: the invoice stays, and
// what is left of it is credited by another note.
QString voidRefusal(qint64 invoiceNumber, int invoiceYear, const QList<CreditNote> &notes);

struct Voided
{
    bool done = false; // the invoice was found and voided
    QString refusal;   // why not, when notes credit it; empty after a failure or when not found
};
// Voids the invoice unless a note credits it, in one transaction in which no note can be issued
// for it. `failed` tells a failure (already reported) apart.
Voided voidInvoice(const Connection &db, qint64 number, int year, bool *failed = nullptr);

} // namespace CreditNotes
