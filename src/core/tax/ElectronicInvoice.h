#pragma once

#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/tax/StudioData.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The electronic invoice (FatturaPA, "fattura ordinaria" FPR12) of an issued invoice: the file
// the clinic uploads to the tax agency's exchange system. The program writes and checks the
// file; signing and sending it are done outside the program.
namespace ElectronicInvoice {

// Where the client's electronic invoices go: a 7-character recipient code or a PEC address.
struct Recipient
{
    QString code;
    QString pec;
};

// The invoice a credit note credits, as the note's file names it.
struct LinkedInvoice
{
    QString number;
    QDate date;
};

// An invoice, its client (when found) and the client's recipient. A credit note is written as
// an invoice of its own number, date and amounts that names the invoice it credits (TD04).
struct Subject
{
    Invoice invoice;
    std::optional<Client> client;
    Recipient recipient;
    std::optional<LinkedInvoice> credits;
};

// The invoice with that number in that year of the numbering, with its client. Nothing when there
// is no such invoice; `failed` tells a database failure (already reported) apart.
std::optional<Subject> find(const Connection &db, qint64 number, int year, bool *failed = nullptr);

// The problem with a recipient as typed, in Italian; empty when it can be used (both may be empty).
QString recipientProblem(const Recipient &recipient);
// Keeps the recipient for the client (replacing the one kept before). False after reporting a
// failure.
bool keepRecipient(const Connection &db, qint64 clientCode, const Recipient &recipient);

// The invoice date "dd/mm/yy" (or "dd/mm/yyyy") as a day; a two-digit year is in this century
// unless that would be after the current year. Nothing when the text is not a date.
std::optional<QDate> invoiceDay(const QString &text);

// The file's Numero: the number alone when the invoice is dated in the year of its numbering,
// otherwise "number/year" ("1/2026" dated 31/12/25), so that no two files of one date's year
// carry the same Numero.
QString numberText(const Invoice &invoice);

// The progressive the next file takes: one more than the last recorded in the database (shared
// by every desk), or the least one the studio's data keep when that is larger. 0 after reporting
// a failure.
int nextProgressive(const Connection &db);

// Every reason why the invoice cannot become an electronic invoice, in Italian, in the order a
// receptionist would put them right; empty when it can.
QStringList refusals(const Subject &subject, const StudioData &studio);

// One line of the file: a fee with its share of the taxable amount.
struct Line
{
    QString description;
    qint64 netCents = 0;
};
// The non-zero fees as lines whose net amounts add up exactly to the taxable amount.
QList<Line> lines(const Invoice &invoice);

// The file's text. Call only when refusals() is empty.
QByteArray document(const Subject &subject, const StudioData &studio, const QString &progressive);

// The exchange system's arithmetic, in Italian: for each rate of the summary, ImponibileImporto
// equals the lines plus the pension-fund contribution (plus Arrotondamento) within 1 euro, and
// Imposta equals ImponibileImporto x rate / 100 to the cent.
QStringList sumProblems(const QByteArray &document);
// The schema's verdict, in words for the user.
QStringList schemaProblems(const QByteArray &document);

// The folder the files go to: "fatture-elettroniche" beside the database.
QString defaultFolder();

struct Outcome
{
    QString path;         // the file written, when it was
    QStringList problems; // why not, in Italian
};

// Finds the invoice, checks it, writes IT<codice fiscale>_<progressive>.xml into `folder`, checks
// the file against the schema and the sums, deletes it when it fails, and on success records the
// file under its progressive in FattureElettroniche, in the transaction that took it.
Outcome generate(qint64 number, int year, const QString &folder = defaultFolder());
// The same for a subject already found (a credit note's).
Outcome generate(const Subject &subject, const QString &folder);

} // namespace ElectronicInvoice
