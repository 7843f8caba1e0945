/*
 * Works out what the Sistema TS still has to be told about a year's invoices and credit notes, and
 * keeps the log of what was prepared, sent, accepted or rejected. analyse() joins invoices, credit
 * notes, clients, oppositions and that log into one Entry per document; plan() turns the entries
 * into documents to send, rows() into states to show. The log moves forward through
 * recordPrepared(), recordSent(), then recordOutcome(). What the service holds is not stored as
 * such but replayed from the logged summaries, so Document::summary() and Document::fromSummary()
 * have to stay inverse to each other.
 */
#include "core/tax/StsRecords.h"

#include "core/Clock.h"
#include "core/Surname.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/db/columns/TaxColumns.h"
#include "core/stores/Clients.h"
#include "core/stores/CreditNotes.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "core/stores/StoredAmount.h"
#include "core/tax/ElectronicInvoice.h"
#include "core/tax/FiscalCodes.h"
#include "core/tax/StudioData.h"
#include "core/tax/VatRates.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace Sts {

namespace {

// In cents and inclusive: 9999999 passes, 10000000 is refused. It is compared with the whole
// total, stamp duty included.
constexpr qint64 LargestAmount = 9999999; // 99999.99, the file's largest importo

// The number comes first: invoice 12 of 2026 gives "12/2026". The opposition set is both filled
// and searched through this function, so a change of format stays consistent.
QString key(int year, qint64 number)
{
    return QStringLiteral("%1/%2").arg(number).arg(year);
}

// Both conditions count: a client typed "Fisica" who also has a VAT number is not a private client
// here, and neither is one whose type is blank.
bool isNaturalPerson(const Client &client)
{
    return client.personType.trimmed().compare(QLatin1String("Fisica"), Qt::CaseInsensitive) == 0 &&
           client.vatNumber.trimmed().isEmpty();
}

// The outer trim drops the joining space when the surname or the first name is blank. readable()
// comes last because the result goes into messages and table rows.
QString clientName(const Client &client)
{
    return readable((Surname::fromStorage(client.surname).trimmed() + QLatin1Char(' ') +
                     client.firstName.trimmed())
                        .trimmed());
}

// An invoice's state as it is stored, read without regard to case or the spaces around it:
// "ATTIVA" and "Attiva " are the active state, as the lists and searches read them.
bool isIssued(const Invoice &invoice)
{
    return invoice.state.trimmed().compare(Invoices::Issued, Qt::CaseInsensitive) == 0;
}

bool isCancelled(const Invoice &invoice)
{
    return invoice.state.trimmed().compare(Invoices::Cancelled, Qt::CaseInsensitive) == 0;
}

// Every payment but cash is traced; one not recorded is not known to be.
bool isTraced(const QString &paymentType)
{
    const QString type = paymentType.trimmed();
    return !type.isEmpty() && type.compare(QLatin1String("Contanti"), Qt::CaseInsensitive) != 0;
}

// The IVA of the expense follows the invoice: its own rate. An invoice outside IVA (the
// flat-rate regime) states the nature N2.2 instead; vatNature() is where it is told.
QString vatNature(const Invoice &invoice)
{
    return FlatRate::applies(invoice) ? QStringLiteral("N2.2") : QString();
}

// What a year's invoice is for the sending.
struct Entry
{
    // For a credit note these are the note's own figures with the number negated. For a logged
    // document no longer found among the year's invoices and notes, only the year and the number
    // are filled.
    Invoice invoice;
    QString client;
    // For a credit note, the opposition recorded on the invoice it refunds.
    bool opposed = false;
    std::optional<Document> wanted; // what should be on the service; none: nothing
    QString refusal;                // why it cannot be sent
    // Filled by plan() in the order of sending: a document that is replaced has its 'C' before its
    // 'I'.
    QList<Document> pending;        // the operations the next sending holds
    // Points into the vector of sendings given to analyse(), so that vector has to outlive the
    // entry and keep its size.
    const Sending *last = nullptr;  // the latest row kept for it
    // Lets rows() say that a document due to be sent was already rejected once.
    bool lastRejected = false;
    bool creditNote = false; // a credit note, its number negative in `invoice`
};

// What the service holds of an invoice after the records sent and not rejected.
struct Held
{
    // Test this before reading `document`: after a cancellation it is false while `document` still
    // has the old values.
    bool present = false;
    Document document;
};

Held heldOf(const QList<const Sending *> &rows)
{
    Held held;
    for (const Sending *row : rows) {
        // A sent row counts as held before its outcome is known, so the same document is not
        // planned twice. Prepared rows do not count: they have not left yet.
        if (row->state != Sent && row->state != Accepted)
            continue;
        if (row->operation == QLatin1Char('C')) {
            held.present = false;
            continue;
        }
        // A summary that cannot be parsed changes nothing: what was held before that row stays
        // held.
        if (const auto document = Document::fromSummary(row->summary)) {
            held.present = true;
            held.document = *document;
        }
    }
    return held;
}

// What the analysis of a year reads once: the studio, the invoices of the year and its
// neighbours, the oppositions and the clients met so far.
struct Facts
{
    StudioData studio;
    // The year and its two neighbours, because an invoice may be dated in a year other than the
    // one it is numbered in.
    QList<Invoice> invoices;
    // Keys made by key(), from the year and number of the invoice.
    QSet<QString> opposed;
    // By client code. An empty value means the code was looked up and has no client, which saves
    // asking again.
    QHash<QString, std::optional<Client>> clients;
};

// Fills everything in Facts but the clients, which clientOf() adds as they are needed. False as
// soon as one query fails; the facts are then partial and the caller gives up.
bool readFacts(const Connection &db, int year, Facts *facts)
{
    facts->studio = Studio::load(db);
    Query read(db,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN :from AND :to ORDER BY %3, %4")
                   .arg(Invoices::columns(), InvoiceColumns::Table, InvoiceColumns::Year,
                        InvoiceColumns::Number));
    // BETWEEN takes in both ends: for 2026 the invoices numbered in 2025, 2026 and 2027 are read.
    // Which of them matter is decided later, from their dates.
    read.bind(QStringLiteral(":from"), year - 1).bind(QStringLiteral(":to"), year + 1);
    if (!read.exec())
        return false;
    while (read.next())
        facts->invoices.append(Invoices::fromRow(read));
    Query opposition(db,
                     QStringLiteral("SELECT %1, %2 FROM %3")
                         .arg(StsOppositionColumns::InvoiceYear,
                              StsOppositionColumns::InvoiceNumber, StsOppositionColumns::Table));
    if (!opposition.exec())
        return false;
    while (opposition.next())
        facts->opposed.insert(
            key(opposition.value(StsOppositionColumns::InvoiceYear).toInt(),
                opposition.value(StsOppositionColumns::InvoiceNumber).toLongLong()));
    return true;
}

// The client of that code, read once; false after a failure.
bool clientOf(const Connection &db, Facts *facts, const QString &code,
              std::optional<Client> *client)
{
    // A missing client is stored too, as an empty optional, so contains() is the test for "already
    // read" and not the value found. A client that does not exist is no failure: the result is
    // true with `client` empty.
    if (!facts->clients.contains(code)) {
        bool failed = false;
        facts->clients.insert(code, Clients::byCode(db, code, &failed));
        if (failed)
            return false;
    }
    *client = facts->clients.value(code);
    return true;
}

// The record of an invoice's (or a credit note's) figures paid by `client`, at the rate and in
// the regime the figures were computed in; the parts that name the document (its number, year
// and dates) are left to the caller.
Document recordOf(const Invoice &figures, const Client &client, bool opposed,
                  const QString &vatNumber, const QString &paymentType)
{
    Document document;
    // Trimmed because this value ends up in the summary, where a stray space would count as a
    // different VAT number and make plan() cancel and insert again.
    document.vatNumber = vatNumber.trimmed();
    document.opposed = opposed;
    // A client who opposed the sending goes without a tax code, and the flag set above says why it
    // is empty. Upper case keeps a mere change of case in the registry from looking like a changed
    // document.
    document.taxCode = opposed ? QString() : client.taxCode.trimmed().toUpper();
    document.traced = isTraced(paymentType);
    // Rounded, not cut: 19.99 * 100 comes out just below 1999 in floating point, and a plain
    // conversion would give 1998 cents.
    const qint64 cents = figures.total ? std::llround(*figures.total * 100) : 0;
    document.stampCents = FlatRate::chargedStampCents(figures);
    // The stamp duty is taken out of the total so the two amounts add up to it: a total of 102.00
    // with 200 cents of stamp gives 10000 and 200.
    document.amountCents = cents - document.stampCents;
    document.vatNature = vatNature(figures);
    // Either the nature or the rate is filled, not both. A rate of 22 becomes "22.00"; under the
    // flat-rate regime vatRate stays empty.
    if (document.vatNature.isEmpty())
        document.vatRate = QStringLiteral("%1.00").arg(figures.vatRate);
    return document;
}

// Why a due invoice cannot be sent, or nothing.
QString invoiceRefusal(const Invoice &invoice, const Client &client, bool opposed, const QDate &day,
                       const QString &which)
{
    // Normalised just as recordOf() does, so the code that is checked is the code that is sent.
    const QString taxCode = client.taxCode.trimmed().toUpper();
    // A missing total becomes 0 and falls under the refusal for nothing to pay. The checks run in
    // order and the first reason found is the one given.
    const qint64 cents = invoice.total ? std::llround(*invoice.total * 100) : 0;
    // With an opposition the tax code is not sent, so neither its absence nor its form matters.
    // rows() looks for the words "manca il codice fiscale" in this message to choose its short
    // state: change them in both places.
    if (!opposed && taxCode.isEmpty())
        return which + QStringLiteral(": manca il codice fiscale del cliente. Inserirlo in "
                                      "anagrafica, oppure segnare l'opposizione del cliente alla "
                                      "trasmissione");
    if (!opposed && !FiscalCodes::isPersonalTaxCode(taxCode))
        return which + QStringLiteral(": il codice fiscale del cliente (\"%1\") non è valido, "
                                      "correggerlo in anagrafica")
                           .arg(readable(client.taxCode.trimmed()));
    // The rate is judged by the invoice's date, not by today's. Flat-rate invoices are exempt,
    // since recordOf() gives them a nature and no rate. The first message is kept for an invoice
    // at the old rate dated when the studio's present rate was in force; other mismatches get the
    // general one.
    if (const int inForce = VatRates::inForce(day);
        !FlatRate::applies(invoice) && invoice.vatRate != inForce)
        return which +
               (invoice.vatRate == Invoices::OldVatRate && inForce == Studio::VatRate
                    ? QStringLiteral(" è calcolata con l'IVA al 20%, ma è del %1: dal 1° ottobre "
                                     "2013 l'IVA è al 22%")
                          .arg(day.toString(QStringLiteral("dd/MM/yyyy")))
                    : QStringLiteral(" è calcolata con l'IVA al %1%, ma è del %2, quando l'IVA "
                                     "era al %3%")
                          .arg(invoice.vatRate)
                          .arg(day.toString(QStringLiteral("dd/MM/yyyy")))
                          .arg(inForce));
    if (!invoice.total || cents <= 0)
        return which + QStringLiteral(" non ha un totale da pagare");
    if (cents > LargestAmount)
        return which + QStringLiteral(" supera 99.999,99 euro, il massimo che il Sistema TS "
                                      "accetta");
    return {};
}

// What an invoice of the year (or near it) is for the sending; nothing when it has nothing to
// do with it. `listed`: records were kept for it.
std::optional<Entry> invoiceEntry(const Invoice &invoice, const std::optional<Client> &client,
                                  const Facts &facts, int year, bool listed)
{
    // Empty when the stored date cannot be read. The year of this day, not invoice.year, decides
    // which sending the invoice belongs to.
    const std::optional<QDate> day = ElectronicInvoice::invoiceDay(invoice.date);
    Entry entry;
    entry.invoice = invoice;
    entry.client = client ? clientName(*client) : QString();
    entry.opposed = facts.opposed.contains(key(invoice.year, invoice.number));
    const bool issued = isIssued(invoice);
    // Due means issued, dated in the year and made out to a private client. Everything below
    // splits on this: a due invoice gets either a refusal or a wanted document, the others get a
    // refusal or nothing.
    const bool due = issued && day && day->year() == year && client && isNaturalPerson(*client);
    const QString which = invoiceLabel(invoice, entry.client);
    // A state that is neither issued nor cancelled leaves it unclear whether the invoice counts,
    // so it is refused rather than dropped. An unreadable date does not hide the problem: without
    // a day the invoice is reported too.
    if (!issued && !isCancelled(invoice) && (!day || day->year() == year)) {
        entry.refusal =
            which + QStringLiteral(": lo stato \"%1\" non è né \"%2\" né \"%3\", "
                                   "correggerlo")
                        .arg(readable(invoice.state), Invoices::Issued, Invoices::Cancelled);
    } else if (issued && !client && (!day || day->year() == year)) {
        // Without the client there is no telling whether the invoice is a private one, so it is
        // reported and not silently left out.
        entry.refusal = which + QStringLiteral(": il cliente con codice %1 non è in anagrafica")
                                    .arg(readable(invoice.clientCode));
    } else if (issued && !day && client && isNaturalPerson(*client)) {
        // Reported only for private clients: for others the date makes no difference to the
        // sending.
        entry.refusal = which + QStringLiteral(": la data \"%1\" non si legge (serve una data "
                                               "come 15/03/26)")
                                    .arg(readable(invoice.date));
    } else if (due) {
        entry.refusal = invoiceRefusal(invoice, *client, entry.opposed, *day, which);
        if (entry.refusal.isEmpty()) {
            // Reached only with no refusal, so `wanted` and `refusal` are not both set.
            Document document = recordOf(invoice, *client, entry.opposed, facts.studio.vatNumber,
                                         invoice.paymentType);
            document.invoiceYear = invoice.year;
            document.invoiceNumber = invoice.number;
            document.issued = *day;
            // The number as the invoice prints it: "1/2027" for one dated in another year.
            document.number = ElectronicInvoice::numberText(invoice);
            // The invoice's day serves as the day of payment as well.
            document.paid = *day;
            entry.wanted = document;
        }
    }
    // An invoice that is not due but has records is kept, with nothing wanted: that is how plan()
    // learns to cancel one sent earlier and since cancelled or moved to another client.
    if (!due && !listed && entry.refusal.isEmpty())
        return std::nullopt;
    return entry;
}

// What a credit note dated in the year is for the sending: a refund when its invoice is a
// private client's; nothing otherwise. False after a failure.
bool creditNoteEntry(const Connection &db, Facts *facts, const CreditNote &note, int year,
                     std::optional<Entry> *found)
{
    const std::optional<QDate> day = ElectronicInvoice::invoiceDay(note.figures.date);
    // True with `found` left empty means the note has nothing to do with this sending; false is
    // kept for database failures.
    if (!day || day->year() != year)
        return true;
    std::optional<Invoice> invoice;
    // The year and its neighbours are already in memory, so this search spares a query in the
    // common case.
    for (const Invoice &candidate : facts->invoices) {
        if (candidate.year == note.invoiceYear && candidate.number == note.invoiceNumber)
            invoice = candidate;
    }
    if (!invoice) {
        bool failed = false;
        // A note may refund an invoice older than the ones read by readFacts(), which is then
        // fetched alone.
        invoice = Invoices::fetch(db, note.invoiceNumber, note.invoiceYear, &failed);
        if (failed)
            return false;
    }
    if (!invoice || !isIssued(*invoice))
        return true;
    const std::optional<QDate> invoiceDay = ElectronicInvoice::invoiceDay(invoice->date);
    std::optional<Client> client;
    // The client is the refunded invoice's, and so are the opposition and the payment type used
    // below; the note itself gives the amount, the number and the date.
    if (!clientOf(db, facts, invoice->clientCode, &client))
        return false;
    if (!invoiceDay || !client || !isNaturalPerson(*client))
        return true;
    Entry entry;
    entry.creditNote = true;
    entry.invoice = note.figures;
    // Negated so notes and invoices can share one key space: note 3 of 2026 is {2026, -3}, invoice
    // 3 of 2026 is {2026, 3}. The log keeps the same negative number, which is how old rows are
    // matched with their note.
    entry.invoice.number = -note.figures.number;
    entry.client = clientName(*client);
    entry.opposed = facts->opposed.contains(key(invoice->year, invoice->number));
    const QString which = QStringLiteral("La nota di credito %1/%2 di %3")
                              .arg(note.figures.number)
                              .arg(note.figures.year)
                              .arg(entry.client);
    const qint64 cents = note.figures.total ? std::llround(*note.figures.total * 100) : 0;
    // A refund names an invoice the service holds: one that cannot be sent cannot be refunded.
    const QString invoiceRefused = invoiceRefusal(*invoice, *client, entry.opposed, *invoiceDay,
                                                  invoiceLabel(*invoice, entry.client));
    if (!invoiceRefused.isEmpty())
        entry.refusal =
            which + QStringLiteral(" non si può inviare come rimborso: ") + invoiceRefused;
    else if (!entry.opposed && !FiscalCodes::isPersonalTaxCode(client->taxCode.trimmed().toUpper()))
        entry.refusal = which + QStringLiteral(": il codice fiscale del cliente (\"%1\") manca o "
                                               "non è valido, correggerlo in anagrafica")
                                    .arg(readable(client->taxCode.trimmed()));
    else if (cents <= 0 || cents > LargestAmount)
        entry.refusal = which + QStringLiteral(" non ha un importo che il Sistema TS accetti");
    // The checks above let through only a positive amount: a refund is marked by its operation
    // 'R', not by a minus sign.
    if (entry.refusal.isEmpty()) {
        Document document = recordOf(note.figures, *client, entry.opposed, facts->studio.vatNumber,
                                     invoice->paymentType);
        document.invoiceYear = note.figures.year;
        document.invoiceNumber = -note.figures.number;
        document.issued = *day;
        // The "NC" in front keeps note 3 from having the same printed number as invoice 3, which
        // matters when recordOutcome() matches errors by number.
        document.number = creditNoteNumber(note.figures.number);
        document.paid = *day;
        // These two fields name the refunded invoice to the service, so they have to be the date
        // and number it was sent with. They go into the summary as well.
        document.refundedIssued = *invoiceDay;
        document.refundedNumber = ElectronicInvoice::numberText(*invoice);
        entry.wanted = document;
    }
    *found = entry;
    return true;
}

// What the next sending holds for the entry, from what the service holds of it.
void plan(Entry *entry, const QList<const Sending *> &rows)
{
    // Set before the early return below, so a refused entry still shows the protocol of its latest
    // row.
    if (!rows.isEmpty()) {
        entry->last = rows.last();
        entry->lastRejected = rows.last()->state == Rejected;
    }
    // A refusal stops cancellations as well: a document the service holds is left as it is until
    // the invoice is put right.
    if (!entry->refusal.isEmpty())
        return;
    const Held held = heldOf(rows);
    // Takes the document by value, so giving it an operation does not alter `wanted` or what is
    // held.
    const auto pending = [entry](Document document, char operation) {
        document.operation = QLatin1Char(operation);
        entry->pending.append(document);
    };
    // A refund, once held, is the service's for good: it never varies nor goes again.
    if (entry->creditNote) {
        // A refund that was rejected is not held, so it is planned again; one whose note is gone
        // has nothing wanted and is left alone.
        if (!held.present && entry->wanted)
            pending(*entry->wanted, 'R');
        return;
    }
    if (held.present && !entry->wanted) {
        // The cancellation uses the held document, not the invoice's present data, because it has
        // to name the record as the service knows it.
        pending(held.document, 'C');
    } else if (held.present && entry->wanted) {
        // Date, number and VAT number identify a record on the service, so a change in one of them
        // cannot be a variation. An invoice moved from 10 to 12 March is cancelled with the 10th
        // and inserted with the 12th; one whose total alone changed goes as a 'V'.
        const bool sameDocument = held.document.issued == entry->wanted->issued &&
                                  held.document.number == entry->wanted->number &&
                                  held.document.vatNumber == entry->wanted->vatNumber;
        if (!sameDocument) {
            pending(held.document, 'C');
            // Must follow the 'C': recorded the other way round, heldOf() would end on the
            // cancellation and take the document as not held.
            pending(*entry->wanted, 'I');
        } else if (held.document.summary() != entry->wanted->summary()) {
            // Only fields that are part of summary() can cause a variation. An opposition added
            // after the sending does, since it empties the tax code and sets the flag.
            pending(*entry->wanted, 'V');
        }
    } else if (entry->wanted) {
        pending(*entry->wanted, 'I');
    }
}

// The common ground of plan() and rows(). `problems` may be null when the caller does not show
// them. `storage` belongs to the caller because the entries returned point into it; it has to live
// as long as they do. Empty after a database failure.
std::optional<QList<Entry>> analyse(const Connection &db, int year, QStringList *problems,
                                    std::vector<Sending> *storage)
{
    Facts facts;
    if (!readFacts(db, year, &facts))
        return std::nullopt;
    if (problems) {
        // These go beside the result and do not stop it: the entries are worked out even when the
        // studio's data are incomplete.
        for (const Studio::Problem &problem : Studio::problems(facts.studio)) {
            if (problem.field == Studio::Field::VatNumber ||
                problem.field == Studio::Field::TaxCode)
                *problems << QStringLiteral("Dati fiscali dello studio (menu Fatture): ") +
                                 problem.message;
        }
    }
    const std::optional<QList<Sending>> kept = sendings(db, year);
    if (!kept)
        return std::nullopt;
    // Nothing may add to or remove from the vector after this: the history takes the addresses of
    // its elements.
    storage->assign(kept->cbegin(), kept->cend());
    // Keyed by year and signed number, like `entries`. Each list keeps the order of sendings(),
    // which is by rising code, so the last element is the latest row.
    std::map<std::pair<int, qint64>, QList<const Sending *>> history;
    for (const Sending &row : *storage)
        history[{row.invoiceYear, row.invoiceNumber}].append(&row);

    std::map<std::pair<int, qint64>, Entry> entries;
    for (const Invoice &invoice : facts.invoices) {
        const std::optional<QDate> day = ElectronicInvoice::invoiceDay(invoice.date);
        const bool listed = history.count({invoice.year, invoice.number}) != 0;
        // Passed over when unlisted and dated in another year, or when unlisted, without a
        // readable date and numbered in another year. With a year of 2026, invoice 1/2027 dated 30
        // December 2026 is kept, and so is a listed invoice whose date has since moved to 2027.
        if ((!day && !listed && invoice.year != year) || (day && day->year() != year && !listed))
            continue;
        std::optional<Client> client;
        if (!clientOf(db, &facts, invoice.clientCode, &client))
            return std::nullopt;
        if (const std::optional<Entry> entry = invoiceEntry(invoice, client, facts, year, listed))
            entries[{invoice.year, invoice.number}] = *entry;
    }
    // Credit notes dated in the year on invoices the service holds or will hold: refunds.
    bool notesFailed = false;
    // Notes come after the invoices, though their entries do not depend on it: a negative number
    // cannot take an invoice's key.
    const QList<CreditNote> notes = CreditNotes::ofYear(db, year, &notesFailed);
    if (notesFailed)
        return std::nullopt;
    for (const CreditNote &note : notes) {
        std::optional<Entry> entry;
        if (!creditNoteEntry(db, &facts, note, year, &entry))
            return std::nullopt;
        if (entry)
            entries[{note.figures.year, -note.figures.number}] = *entry;
    }
    // Invoices sent once and since gone (renumbered, removed) are still the service's.
    for (const auto &[which, rows] : history) {
        // Such an entry has neither `wanted` nor a refusal, so plan() cancels the invoice if it is
        // still held. The sign of the number tells notes apart, and those are not cancelled.
        if (entries.count(which) == 0) {
            Entry entry;
            entry.invoice.year = which.first;
            entry.invoice.number = which.second;
            entry.creditNote = which.second < 0;
            entries[which] = entry;
        }
    }

    QList<Entry> result;
    // The map gives the order of the result: by year, then by signed number, so the notes of a
    // year come before its invoices.
    for (auto &[which, entry] : entries) {
        const auto found = history.find(which);
        plan(&entry, found == history.end() ? QList<const Sending *>() : found->second);
        result.append(entry);
    }
    return result;
}

// Local time to the second, year first, so that the stored texts sort by time.
QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The text kept in the log and compared to find changes. Twelve fields in a fixed order come
// first, then the optional ones by name, so a plain invoice has no trailing parts. With a stamp
// duty of 200 cents the text ends in "|bollo=200". The operation is not part of it.
QString Document::summary() const
{
    return QStringList{vatNumber,
                       issued.toString(Qt::ISODate),
                       number,
                       paid.toString(Qt::ISODate),
                       taxCode,
                       opposed ? QStringLiteral("1") : QStringLiteral("0"),
                       traced ? QStringLiteral("SI") : QStringLiteral("NO"),
                       QString::number(amountCents),
                       vatRate,
                       vatNature,
                       QString::number(invoiceYear),
                       QString::number(invoiceNumber)}
               .join(QLatin1Char('|')) +
           (isRefund() ? QStringLiteral("|rimborso=%1,%2")
                             .arg(refundedIssued.toString(Qt::ISODate), refundedNumber)
                       : QString()) +
           (stampCents > 0 ? QStringLiteral("|bollo=%1").arg(stampCents) : QString());
}

// Reads the fields back by position, so the order must match summary(). Fewer than twelve parts,
// an unknown extra or an invalid date give nothing, and callers then pass over the record. The
// operation is not restored: plan() sets it when it uses the document.
std::optional<Document> Document::fromSummary(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 12)
        return std::nullopt;
    Document document;
    document.vatNumber = parts[0];
    document.issued = QDate::fromString(parts[1], Qt::ISODate);
    document.number = parts[2];
    document.paid = QDate::fromString(parts[3], Qt::ISODate);
    document.taxCode = parts[4];
    document.opposed = parts[5] == QLatin1String("1");
    document.traced = parts[6] == QLatin1String("SI");
    document.amountCents = parts[7].toLongLong();
    document.vatRate = parts[8];
    document.vatNature = parts[9];
    document.invoiceYear = parts[10].toInt();
    document.invoiceNumber = parts[11].toLongLong();
    // What only some documents carry, by name: a refund's invoice, a stamp duty.
    for (const QString &extra : parts.mid(12)) {
        // Everything after the first '=': "rimborso=2026-03-15,7" gives "2026-03-15,7", split
        // below at its first comma into the date and the number 7.
        const QString value = extra.section(QLatin1Char('='), 1);
        if (extra.startsWith(QLatin1String("rimborso="))) {
            document.refundedIssued =
                QDate::fromString(value.section(QLatin1Char(','), 0, 0), Qt::ISODate);
            document.refundedNumber = value.section(QLatin1Char(','), 1);
            if (!document.refundedIssued.isValid() || document.refundedNumber.isEmpty())
                return std::nullopt;
        } else if (extra.startsWith(QLatin1String("bollo="))) {
            document.stampCents = value.toLongLong();
        } else {
            // An extra that is not understood makes the whole summary unreadable, rather than
            // giving a document that lacks a piece.
            return std::nullopt;
        }
    }
    if (!document.issued.isValid() || !document.paid.isValid())
        return std::nullopt;
    return document;
}

// The 16th of March of the following year: for 2025 it is 16 March 2026.
QDate deadline(int year)
{
    return {year + 1, 3, 16};
}

// The deadline day itself still belongs to the year before: on 16 March 2026 the answer is 2025,
// on the 17th it is 2026.
int yearDueOn(const QDate &today)
{
    return today <= deadline(today.year() - 1) ? today.year() - 1 : today.year();
}

QString creditNoteNumber(qint64 number)
{
    return QStringLiteral("NC%1").arg(number);
}

// Turns control characters, tabs and line breaks included, into '?', so stored text stays on one
// line in a message. Other characters pass unchanged.
QString readable(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return shown;
}

// Opens the messages about an invoice, for example "La fattura 12/2026"; without a client's name
// the " di " is left out too.
QString invoiceLabel(const Invoice &invoice, const QString &clientName)
{
    const QString which = QStringLiteral("La fattura %1/%2").arg(invoice.number).arg(invoice.year);
    return clientName.isEmpty() ? which : which + QStringLiteral(" di ") + readable(clientName);
}

std::optional<Plan> plan(const Connection &db, int year)
{
    Plan result;
    // Declared here because the entries point into it; it lives until the documents have been
    // copied into the result.
    std::vector<Sending> storage;
    const std::optional<QList<Entry>> entries = analyse(db, year, &result.problems, &storage);
    if (!entries)
        return std::nullopt;
    // Cancellations first, then new and changed invoices, then the refunds, each after the
    // invoice it refunds.
    QList<Document> inserts;
    QList<Document> refunds;
    for (const Entry &entry : *entries) {
        // Kept by signed number, so a refusal of a credit note has a negative one.
        if (!entry.refusal.isEmpty())
            result.refusals.append({entry.invoice.year, entry.invoice.number, entry.refusal});
        for (const Document &document : entry.pending) {
            if (document.operation == QLatin1Char('C'))
                result.documents.append(document);
            else if (document.operation == QLatin1Char('R'))
                refunds.append(document);
            else
                inserts.append(document);
        }
    }
    // An invoice to be replaced has its 'C' in the first group and its 'I' in the second, so the
    // order set for the single entry holds in the whole list.
    result.documents += inserts + refunds;
    return result;
}

// Can be repeated without harm: setting an opposition twice keeps one row, and removing one that
// is not there still succeeds. The ON CONFLICT clause needs a unique constraint on year and number
// together.
bool setOpposed(const Connection &db, int invoiceYear, qint64 invoiceNumber, bool opposed)
{
    Query write(db, (opposed ? QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:year, :number) ON "
                                              "CONFLICT (%2, %3) DO NOTHING")
                             : QStringLiteral("DELETE FROM %1 WHERE %2 = :year AND %3 = :number"))
                        .arg(StsOppositionColumns::Table, StsOppositionColumns::InvoiceYear,
                             StsOppositionColumns::InvoiceNumber));
    write.bind(QStringLiteral(":year"), invoiceYear).bind(QStringLiteral(":number"), invoiceNumber);
    return write.exec();
}

// False can mean either no opposition or a query that failed; `failed`, which may be null, tells
// the two apart and is written in both cases.
bool isOpposed(const Connection &db, int invoiceYear, qint64 invoiceNumber, bool *failed)
{
    Query read(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = :year AND %3 = :number")
                       .arg(StsOppositionColumns::Table, StsOppositionColumns::InvoiceYear,
                            StsOppositionColumns::InvoiceNumber));
    read.bind(QStringLiteral(":year"), invoiceYear).bind(QStringLiteral(":number"), invoiceNumber);
    const bool ok = read.exec() && read.next();
    if (failed)
        *failed = !ok;
    return ok && read.value(QStringLiteral("n")).toInt() > 0;
}

// Selects by the year of the spending, which may differ from the invoice's own year. Empty after a
// failure, while a year with no sendings gives an empty list.
std::optional<QList<Sending>> sendings(const Connection &db, int year)
{
    const QString columns =
        QStringList{StsSendingColumns::Code,        StsSendingColumns::SpendingYear,
                    StsSendingColumns::InvoiceYear, StsSendingColumns::InvoiceNumber,
                    StsSendingColumns::Operation,   StsSendingColumns::Document,
                    StsSendingColumns::File,        StsSendingColumns::PreparedOn,
                    StsSendingColumns::Protocol,    StsSendingColumns::SentOn,
                    StsSendingColumns::State,       StsSendingColumns::Outcome}
            .join(QStringLiteral(", "));
    // The order by code is relied upon: heldOf() replays the rows in it and plan() takes the last
    // one as the latest.
    Query read(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :year ORDER BY %4")
                       .arg(columns, StsSendingColumns::Table, StsSendingColumns::SpendingYear,
                            StsSendingColumns::Code));
    read.bind(QStringLiteral(":year"), year);
    if (!read.exec())
        return std::nullopt;
    QList<Sending> found;
    while (read.next()) {
        Sending row;
        row.code = read.value(StsSendingColumns::Code).toLongLong();
        row.year = read.value(StsSendingColumns::SpendingYear).toInt();
        row.invoiceYear = read.value(StsSendingColumns::InvoiceYear).toInt();
        row.invoiceNumber = read.value(StsSendingColumns::InvoiceNumber).toLongLong();
        const QString operation = read.text(StsSendingColumns::Operation);
        // A missing operation becomes a null character, which avoids reading the first character
        // of an empty text.
        row.operation = operation.isEmpty() ? QChar() : operation.at(0);
        row.summary = read.text(StsSendingColumns::Document);
        row.file = read.text(StsSendingColumns::File);
        row.preparedOn = read.text(StsSendingColumns::PreparedOn);
        row.protocol = read.text(StsSendingColumns::Protocol);
        row.sentOn = read.text(StsSendingColumns::SentOn);
        row.state = read.text(StsSendingColumns::State);
        row.outcome = read.text(StsSendingColumns::Outcome);
        found.append(row);
    }
    return found;
}

// Forgets the sendings prepared but not sent and returns the names of their files, each once, for
// the caller to deal with. Rows already sent or with an outcome are untouched.
std::optional<QStringList> dropPrepared(const Connection &db, int year)
{
    Query files(db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = :year AND %4 = :state")
                        .arg(StsSendingColumns::File, StsSendingColumns::Table,
                             StsSendingColumns::SpendingYear, StsSendingColumns::State));
    files.bind(QStringLiteral(":year"), year).bind(QStringLiteral(":state"), Prepared);
    if (!files.exec())
        return std::nullopt;
    // Collected before the deletion, which removes the only rows that link the year to these
    // files.
    QStringList names;
    while (files.next())
        names << files.text(StsSendingColumns::File);
    Query drop(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :year AND %3 = :state")
                       .arg(StsSendingColumns::Table, StsSendingColumns::SpendingYear,
                            StsSendingColumns::State));
    drop.bind(QStringLiteral(":year"), year).bind(QStringLiteral(":state"), Prepared);
    if (!drop.exec())
        return std::nullopt;
    return names;
}

// Logs the documents of one file, all or none: commit() is reached only when each row has been
// inserted. Rows take their codes in the order of the list, so it has to be the order of sending,
// a 'C' before the 'I' that replaces it.
bool recordPrepared(const Connection &db, int year, const QList<Document> &documents,
                    const QString &file)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Read once, so the rows of one file share the same time.
    const QString now = nowText();
    for (const Document &document : documents) {
        namespace Column = StsSendingColumns;
        const qint64 row = Sql::insert(db, Column::Table,
                                       {
                                           {Column::SpendingYear, year},
                                           {Column::InvoiceYear, document.invoiceYear},
                                           {Column::InvoiceNumber, document.invoiceNumber},
                                           {Column::Operation, QString(document.operation)},
                                           {Column::Document, document.summary()},
                                           {Column::File, file},
                                           {Column::PreparedOn, now},
                                           {Column::State, Prepared},
                                       });
        if (row < 0)
            return false;
    }
    return transaction.commit();
}

// Moves the rows of one file from prepared to sent and gives them the protocol by which
// recordOutcome() finds them. From here on heldOf() counts them as held.
bool recordSent(const Connection &db, int year, const QString &file, const QString &protocol)
{
    Query write(db, QStringLiteral("UPDATE %1 SET %2 = :protocol, %3 = :now, %4 = :sent WHERE %5 = "
                                   ":year AND %6 = :file AND %4 = :prepared")
                        .arg(StsSendingColumns::Table, StsSendingColumns::Protocol,
                             StsSendingColumns::SentOn, StsSendingColumns::State,
                             StsSendingColumns::SpendingYear, StsSendingColumns::File));
    write.bind(QStringLiteral(":protocol"), protocol)
        .bind(QStringLiteral(":now"), nowText())
        .bind(QStringLiteral(":sent"), Sent)
        .bind(QStringLiteral(":year"), year)
        .bind(QStringLiteral(":file"), file)
        .bind(QStringLiteral(":prepared"), Prepared);
    // No record of that file left prepared: nothing was recorded, whatever the statement says.
    return write.exec() && write.numRowsAffected() > 0;
}

// Applies the outcome to all the rows of a protocol, then corrects those named in `rejected` one
// by one. The general update has to come first, or it would overwrite the single outcomes. Both
// are in one transaction, so a failure halfway does not commit a mixed result.
bool recordOutcome(const Connection &db, const QString &protocol, const QString &state,
                   const QString &outcome, const QList<DocumentError> &rejected)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    Query all(db, QStringLiteral("UPDATE %1 SET %2 = :state, %3 = :outcome WHERE %4 = :protocol")
                      .arg(StsSendingColumns::Table, StsSendingColumns::State,
                           StsSendingColumns::Outcome, StsSendingColumns::Protocol));
    all.bind(QStringLiteral(":state"), state)
        .bind(QStringLiteral(":outcome"), outcome)
        .bind(QStringLiteral(":protocol"), protocol);
    if (!all.exec())
        return false;
    if (!rejected.isEmpty()) {
        Query rows(db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :protocol")
                           .arg(StsSendingColumns::Code, StsSendingColumns::Document,
                                StsSendingColumns::Table, StsSendingColumns::Protocol));
        rows.bind(QStringLiteral(":protocol"), protocol);
        if (!rows.exec())
            return false;
        // The rows are read to the end before the updates begin, so the table is not changed under
        // an open cursor.
        QList<std::pair<qint64, QString>> found;
        while (rows.next())
            found.append({rows.value(StsSendingColumns::Code).toLongLong(),
                          rows.text(StsSendingColumns::Document)});
        for (const auto &[code, summary] : found) {
            // The number and date the service reports exist only inside the summary, so it is
            // parsed to match them. A row that cannot be read keeps the general outcome.
            const std::optional<Document> document = Document::fromSummary(summary);
            if (!document)
                continue;
            QStringList reasons;
            for (const DocumentError &error : rejected) {
                // An error without a date matches on the number alone; one with a date must have
                // it as yyyy-MM-dd. Several errors on one document are gathered into a single
                // outcome.
                if (error.number == document->number &&
                    (error.issued.isEmpty() ||
                     error.issued == document->issued.toString(Qt::ISODate)))
                    reasons << error.message;
            }
            if (reasons.isEmpty())
                continue;
            // A record the service says it already holds is on the service: sent.
            const bool held = std::all_of(reasons.cbegin(), reasons.cend(), isAlreadyHeld);
            Query reject(db,
                         QStringLiteral("UPDATE %1 SET %2 = :state, %3 = :outcome WHERE %4 = :code")
                             .arg(StsSendingColumns::Table, StsSendingColumns::State,
                                  StsSendingColumns::Outcome, StsSendingColumns::Code));
            reject.bind(QStringLiteral(":state"), held ? Accepted : Rejected)
                .bind(QStringLiteral(":outcome"), reasons.join(QStringLiteral("; ")))
                .bind(QStringLiteral(":code"), code);
            if (!reject.exec())
                return false;
        }
    }
    return transaction.commit();
}

// Recognises the message by its words. Upper case comes first because only the capital À is
// replaced: "già presente" becomes "GIÀ PRESENTE", then "GIA' PRESENTE", which contains "GIA'
// PRESENT". Stopping before the last letters accepts the endings of gender and number alike.
bool isAlreadyHeld(const QString &message)
{
    QString words = message.toUpper();
    // The accent may arrive as a letter, a backtick or a curly apostrophe; the three replacements
    // bring them all to a straight one.
    words.replace(QChar(0x00C0), QLatin1String("A'")); // À
    words.replace(QLatin1String("GIA`"), QLatin1String("GIA'"));
    words.replace(QChar(0x2019), QLatin1Char('\''));
    return words.contains(QLatin1String("GIA' PRESENT")) ||
           words.contains(QLatin1String("GIA PRESENT")) ||
           words.contains(QLatin1String("GIA' INVIAT")) ||
           words.contains(QLatin1String("GIA' ACQUISIT"));
}

// Describes the same entries plan() works from, so the table and the next sending agree. The
// studio's problems are not asked for here.
std::optional<QList<Row>> rows(const Connection &db, int year)
{
    std::vector<Sending> storage;
    const std::optional<QList<Entry>> entries = analyse(db, year, nullptr, &storage);
    if (!entries)
        return std::nullopt;
    QList<Row> result;
    for (const Entry &entry : *entries) {
        Row row;
        row.invoiceYear = entry.invoice.year;
        row.invoiceNumber = entry.invoice.number;
        row.creditNote = entry.creditNote;
        row.date = entry.invoice.date;
        row.client = entry.client;
        row.amount =
            entry.invoice.total ? StoredAmount::text(QVariant(*entry.invoice.total)) : QString();
        row.opposed = entry.opposed;
        row.protocol = entry.last ? entry.last->protocol : QString();
        // The order of the tests sets what prevails: a refusal, then an operation still to be
        // sent, and only then the state of the latest row.
        if (!entry.refusal.isEmpty()) {
            row.state = entry.refusal.contains(QLatin1String("manca il codice fiscale"))
                            ? QStringLiteral("manca il codice fiscale")
                            : QStringLiteral("non inviabile: ") + entry.refusal;
        } else if (!entry.pending.isEmpty()) {
            // The first operation speaks for the entry: a document to be replaced holds 'C' then
            // 'I' and is shown as "da cancellare".
            const QChar operation = entry.pending.first().operation;
            if (operation == QLatin1Char('R'))
                row.state = QStringLiteral("rimborso da inviare");
            else if (operation == QLatin1Char('C'))
                row.state = QStringLiteral("da cancellare");
            else if (operation == QLatin1Char('V'))
                row.state = QStringLiteral("da rettificare");
            else
                row.state = QStringLiteral("da inviare");
            // The earlier rejection goes in front and the operation due in brackets, as in
            // "scartata: ... (da inviare)". `last` is set whenever lastRejected is.
            if (entry.lastRejected)
                row.state = QStringLiteral("scartata: %1 (%2)").arg(entry.last->outcome, row.state);
        } else if (entry.last) {
            // Accepted because the service already had it: the message is shown along with the
            // state, unlike a plain acceptance.
            if (entry.last->state == Accepted && isAlreadyHeld(entry.last->outcome))
                row.state = QStringLiteral("accolta: ") + entry.last->outcome;
            else if (entry.last->state == Accepted)
                row.state = QStringLiteral("accolta");
            else if (entry.last->state == Rejected)
                row.state = QStringLiteral("scartata: ") + entry.last->outcome;
            else
                row.state = QStringLiteral("inviata");
            if (entry.last->operation == QLatin1Char('C'))
                row.state += QStringLiteral(" (cancellazione)");
        } else {
            continue;
        }
        if (entry.opposed)
            row.state += QStringLiteral(", opposizione");
        result.append(row);
    }
    // The invoices first, then the credit notes.
    std::stable_partition(result.begin(), result.end(),
                          [](const Row &row) { return !row.creditNote; });
    return result;
}

} // namespace Sts
