/*
 * Credits issued invoices fee by fee, and voids an invoice only while no note credits it. store()
 * and voidInvoice() are the two writers: each checks the user's right, opens a transaction, on a
 * server locks the notes' table, and only then reads what it decides on. The decisions are made by
 * refusal(), dateRefusal(), completes(), figures() and voidRefusal(), which take no connection and
 * work on values already read. Fees travel as an array whose position says which fee it is; they
 * are compared in whole cents but kept and stored as double. fetch(), ofYear() and ofInvoice()
 * share list() and fromRow(), which rebuild a note from the columns store() wrote.
 */
#include "core/stores/CreditNotes.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Rights.h"
#include "core/ShortDate.h"
#include "core/db/Engine.h"
#include "core/db/columns/CreditNoteColumns.h"
#include "core/stores/FlatRate.h"
#include "core/stores/Invoices.h"
#include "core/stores/Trail.h"

#include <cmath>

namespace CreditNotes {

namespace {

namespace Column = CreditNoteColumns;

// The position in this list is the position in Fees, feesOf() and feeNames(): fromRow() and
// credited() read, and store() writes, the column at index i as fee i. Reordering this list alone
// would put each moved amount under another fee.
const QStringList FeeColumns = {
    Column::Visit,   Column::Vaccines,   Column::Surgery,
    Column::Medical, Column::Laboratory, Column::Therapy,
};

// Names each column that fromRow() reads by name, so a column added there has to be added here
// too.
const QString SelectColumns =
    QStringList{
        Column::Year,          Column::Number,       Column::Date,         Column::InvoiceYear,
        Column::InvoiceNumber, Column::InvoiceDate,  Column::ClientCode,   Column::Visit,
        Column::Vaccines,      Column::Surgery,      Column::Medical,      Column::Laboratory,
        Column::Therapy,       Column::Taxable,      Column::Vat,          Column::Enpav,
        Column::Withholding,   Column::InvoiceTotal, Column::Total,        Column::VatRate,
        Column::Regime,        Column::Stamp,        Column::StampCharged, Column::Reason}
        .join(QStringLiteral(", "));

// Rounds to the nearest cent, so that sums of fees compare as integers: 0.1 + 0.2 and 0.3 differ
// as doubles, but both give 30.
qint64 cents(double value)
{
    return std::llround(value * 100);
}

// Keeps an absent amount apart from 0: NULL, and a value that is not a number, both give
// std::nullopt.
std::optional<double> amount(const Query &query, const QString &column)
{
    const QVariant value = query.value(column);
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The way back from amount(): an absent value becomes a null variant that still has the type
// double, not a 0.
QVariant bound(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// The payment type that figures() copies is not among the stored columns, so a note read back has
// Invoice's default there.
CreditNote fromRow(const Query &query)
{
    CreditNote note;
    Invoice &f = note.figures;
    f.year = query.value(Column::Year).toInt();
    f.number = query.value(Column::Number).toLongLong();
    f.date = query.text(Column::Date);
    f.clientCode = query.text(Column::ClientCode);
    f.visit = amount(query, FeeColumns[0]);
    f.vaccines = amount(query, FeeColumns[1]);
    f.surgery = amount(query, FeeColumns[2]);
    f.medical = amount(query, FeeColumns[3]);
    f.laboratory = amount(query, FeeColumns[4]);
    f.therapy = amount(query, FeeColumns[5]);
    f.taxable = amount(query, Column::Taxable);
    f.vat = amount(query, Column::Vat);
    f.enpav = amount(query, Column::Enpav);
    f.withholding = amount(query, Column::Withholding);
    f.invoiceTotal = amount(query, Column::InvoiceTotal);
    f.total = amount(query, Column::Total);
    const int rate = query.value(Column::VatRate).toInt();
    // A missing rate also reads as 0 through toInt(), so both a NULL and a stored 0 are taken as
    // OldVatRate.
    f.vatRate = rate == 0 ? Invoices::OldVatRate : rate;
    f.regime = query.text(Column::Regime);
    f.stamp = amount(query, Column::Stamp);
    f.stampCharged = query.value(Column::StampCharged).toInt() == 1;
    // The table is not asked for a state: each note read from it counts as issued.
    f.state = Invoices::Issued;
    note.invoiceYear = query.value(Column::InvoiceYear).toInt();
    note.invoiceNumber = query.value(Column::InvoiceNumber).toLongLong();
    note.invoiceDate = query.text(Column::InvoiceDate);
    note.reason = query.text(Column::Reason);
    return note;
}

// `where` goes into the SQL text as it is, so the callers build it from column names and
// placeholders and pass what they look for in `values`. A failure gives an empty list, just as no
// match does; only `failed` tells them apart.
QList<CreditNote> list(const Connection &db, const QString &where, const Sql::Values &values,
                       bool *failed)
{
    QList<CreditNote> found;
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4, %5")
                        .arg(SelectColumns, Column::Table, where, Column::Year, Column::Number));
    for (const auto &[name, value] : values)
        query.bind(name, value);
    // `failed` is written on success too, so a caller can reuse a flag left true by an earlier
    // call.
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromRow(query));
    return found;
}

} // namespace

// In the order of Fees, since refusal() opens its message with the name at the failing fee's
// index.
const QStringList &feeNames()
{
    static const QStringList names = {
        QStringLiteral("Importo Visita"),       QStringLiteral("Importo Vaccini"),
        QStringLiteral("Importo Chirurgia"),    QStringLiteral("Prestazioni Mediche"),
        QStringLiteral("Esami di Laboratorio"), QStringLiteral("Importo terapia"),
    };
    return names;
}

// The array is filled by position, so the order of these values matters. An absent fee becomes 0,
// which makes refusal() treat a credit on it as more than what is left.
Fees feesOf(const Invoice &invoice)
{
    return {invoice.visit.value_or(0),      invoice.vaccines.value_or(0),
            invoice.surgery.value_or(0),    invoice.medical.value_or(0),
            invoice.laboratory.value_or(0), invoice.therapy.value_or(0)};
}

// With 50.00 and 30.00 invoiced for two fees, and 20.00 and 30.00 already credited, a further
// 30.00 on the first completes the invoice and 29.99 does not. A fee the invoice lacks counts as
// complete at once. Crediting too much also gives true, so store() runs refusal() first.
bool completes(const Invoice &invoice, const Fees &already, const Fees &fees)
{
    const Fees invoiced = feesOf(invoice);
    for (int i = 0; i < FeeCount; ++i)
        if (cents(already[i]) + cents(fees[i]) < cents(invoiced[i]))
            return false;
    return true;
}

// The amounts are worked out again from the sum of the credited fees, not as a share of the
// invoice's amounts. `already` has no part in that sum; it only decides whether this note is the
// one that completes the credit.
Invoice figures(const Invoice &invoice, const Fees &fees, const Fees &already)
{
    // The presence of a withholding marks a legal person, not its size: a withholding of 0 counts
    // as well.
    const bool legal = invoice.withholding.has_value();
    // Added in the order the invoice added them: vaccines first.
    const double sum = Invoices::feeSum(fees[1], fees[0], fees[2], fees[3], fees[4], fees[5]);
    Amounts amounts;
    if (FlatRate::applies(invoice)) {
        amounts = FlatRate::amounts(sum, legal, false);
        // For a flat-rate invoice of 100.00 with a charged stamp duty, a first note of 60.00 fails
        // completes() and returns no stamp; a second of 40.00, with 60.00 in `already`, passes it
        // and adds StampDuty to its total. Passing an empty `already` for that second note would
        // leave the stamp unreturned.
        if (FlatRate::chargedStampCents(invoice) > 0 && completes(invoice, already, fees)) {
            amounts.stamp = FlatRate::StampDuty;
            amounts.stampCharged = true;
            amounts.total += FlatRate::StampDuty;
            // The total has just grown by the stamp, so for a legal person the invoice total is
            // set again to match it.
            if (legal)
                amounts.invoiceTotal = amounts.total;
        }
    } else
        amounts =
            legal ? Invoices::legalPerson(sum, invoice.vatRate)
                  : Invoices::privatePerson(sum, invoice.vatRate, Invoices::enpavBearsVat(invoice));
    Invoice note;
    note.visit = fees[0];
    note.vaccines = fees[1];
    note.surgery = fees[2];
    note.medical = fees[3];
    note.laboratory = fees[4];
    note.therapy = fees[5];
    note.taxable = amounts.taxable;
    note.vat = amounts.vat;
    note.enpav = amounts.enpav;
    note.withholding = amounts.withholding;
    note.invoiceTotal = amounts.invoiceTotal;
    note.total = amounts.total;
    note.vatRate = invoice.vatRate;
    note.regime = FlatRate::regimeOf(invoice);
    note.stamp = amounts.stamp;
    note.stampCharged = amounts.stampCharged;
    note.clientCode = invoice.clientCode;
    note.paymentType = invoice.paymentType;
    note.state = Invoices::Issued;
    return note;
}

// A sum without GROUP BY gives one row even when no note matches, and COALESCE turns its NULLs
// into 0. An invoice never credited therefore yields six zeros, and std::nullopt is left to mean a
// failure.
std::optional<Fees> credited(const Connection &db, int invoiceYear, qint64 invoiceNumber)
{
    QStringList sums;
    // Each sum takes its own column's name as alias, which lets the loop below read the results
    // through FeeColumns.
    for (const QString &column : FeeColumns)
        sums << QStringLiteral("COALESCE(SUM(%1), 0) AS %1").arg(column);
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :year AND %4 = :number")
                        .arg(sums.join(QStringLiteral(", ")), Column::Table, Column::InvoiceYear,
                             Column::InvoiceNumber));
    query.bind(QStringLiteral(":year"), invoiceYear).bind(QStringLiteral(":number"), invoiceNumber);
    if (!query.exec() || !query.next())
        return std::nullopt;
    Fees fees{};
    for (int i = 0; i < FeeCount; ++i)
        fees[i] = query.value(FeeColumns[i]).toDouble();
    return fees;
}

// The state is checked before the amounts, and the first fee that fails gives the message. With
// 100.00 invoiced and 70.00 already credited, 3000 cents are left: 30.00 passes and 30.01 is
// refused.
QString refusal(const Invoice &invoice, const Fees &already, const Fees &fees)
{
    const QString which = QStringLiteral("La fattura %1/%2").arg(invoice.number).arg(invoice.year);
    // Cancelled is tested first to get its own wording, because the next test would catch it too.
    if (invoice.state == Invoices::Cancelled)
        return which + QStringLiteral(" è annullata: non si emette una nota di credito");
    if (invoice.state != Invoices::Issued)
        return which + QStringLiteral(" non è nello stato \"Attiva\"");
    const Fees invoiced = feesOf(invoice);
    qint64 total = 0;
    for (int i = 0; i < FeeCount; ++i) {
        // A negative fee would pass the upper limit below and, once stored, lower the sum that
        // credited() returns, so it has to stop here. -0.004 rounds to 0 cents and counts as zero.
        if (cents(fees[i]) < 0)
            return feeNames()[i] + QStringLiteral(": l'importo da stornare non può essere "
                                                  "negativo");
        const qint64 left = cents(invoiced[i]) - cents(already[i]);
        // The maximum shown is held at 0, so the message never offers a negative amount.
        if (cents(fees[i]) > left)
            return feeNames()[i] +
                   QStringLiteral(": si possono stornare al massimo %1 (fatturati %2, già "
                                  "stornati %3)")
                       .arg(Money::format(static_cast<double>(std::max<qint64>(left, 0)) / 100, 2),
                            Money::format(invoiced[i], 2), Money::format(already[i], 2));
        total += cents(fees[i]);
    }
    // No fee is negative at this point, so a total of 0 means that each one is 0 cents; a lone
    // 0.004 is refused here.
    if (total == 0)
        return QStringLiteral("Indicare almeno un importo da stornare");
    return {};
}

// Takes the date as typed. The invoice's own day and today are both accepted.
QString dateRefusal(const Invoice &invoice, const QString &date)
{
    const std::optional<QDate> day = ShortDate::day(date);
    if (!day)
        return QStringLiteral("Data Nota non valida (\"%1\"): scrivere una data come %2")
            .arg(date.trimmed(), ShortDate::today());
    // An invoice whose stored date cannot be read skips this check instead of blocking the note.
    if (const std::optional<QDate> invoiceDay = ShortDate::day(invoice.date);
        invoiceDay && *day < *invoiceDay)
        return QStringLiteral("La nota di credito non può essere del %1, prima della fattura "
                              "%2/%3 del %4")
            .arg(ShortDate::format(*day))
            .arg(invoice.number)
            .arg(invoice.year)
            .arg(invoice.date);
    if (*day > Clock::today())
        return QStringLiteral("La nota di credito non può essere del %1, dopo oggi (%2)")
            .arg(ShortDate::format(*day), ShortDate::today());
    return {};
}

// Every return before the commit leaves `number` at 0, and an empty `refusal` beside it means a
// failure. The checks and the writing share one transaction, so what was checked still holds when
// the note is written.
Stored store(const Connection &db, int year, qint64 invoiceNumber, int invoiceYear,
             const Fees &fees, const QString &date, const QString &reason)
{
    Stored stored;
    if (!Rights::check(Rights::Action::CreditNote))
        return stored;
    // BEGIN IMMEDIATE: no other writer reads the year's last number or the credited amounts
    // until this one commits. On a server the notes' table is locked against every other writer
    // for the transaction, so the next desk reads what this one wrote.
    Transaction transaction(db);
    if (!transaction.isActive())
        return stored;
    // The lock has to precede the reads: otherwise two desks could both see 70.00 credited out of
    // 100.00 and each add another 30.00.
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return stored;
    bool failed = false;
    // An empty result may be a missing invoice or a failed read; only the first becomes a refusal.
    const std::optional<Invoice> invoice = Invoices::fetch(db, invoiceNumber, invoiceYear, &failed);
    if (failed)
        return stored;
    if (!invoice) {
        stored.refusal = QStringLiteral("Nessuna fattura numero %1 dell'anno %2")
                             .arg(invoiceNumber)
                             .arg(invoiceYear);
        return stored;
    }
    // credited() takes the year before the number, the reverse of Invoices::fetch() above; the
    // compiler accepts them swapped, since both are integers.
    const std::optional<Fees> already = credited(db, invoiceYear, invoiceNumber);
    if (!already)
        return stored;
    stored.refusal = refusal(*invoice, *already, fees);
    if (stored.refusal.isEmpty())
        stored.refusal = dateRefusal(*invoice, date);
    // The trimmed text is measured because that is what gets stored: blanks around the reason do
    // not count towards the limit.
    if (stored.refusal.isEmpty() && reason.trimmed().size() > ReasonLength)
        stored.refusal = QStringLiteral("Causale troppo lunga: al massimo %1 caratteri (sono %2)")
                             .arg(ReasonLength)
                             .arg(reason.trimmed().size());
    if (!stored.refusal.isEmpty())
        return stored;

    // Numbers run within `year`: a highest of 7 gives 8, and a year with no notes gives 0 and so
    // starts at 1.
    Query last(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) AS highest FROM %2 WHERE %3 = :year")
                       .arg(Column::Number, Column::Table, Column::Year));
    last.bind(QStringLiteral(":year"), year);
    if (!last.exec() || !last.next())
        return stored;
    const qint64 number = last.value(QStringLiteral("highest")).toLongLong() + 1;

    const Invoice note = figures(*invoice, fees, *already);
    // The day is parsed again without a test because dateRefusal() has already refused a date that
    // gives none. It is stored in ShortDate's own format, not as typed, while the invoice's date
    // is copied as it stands.
    Sql::Values values = {
        {Column::Year, year},
        {Column::Number, number},
        {Column::Date, ShortDate::format(*ShortDate::day(date))},
        {Column::InvoiceYear, invoiceYear},
        {Column::InvoiceNumber, invoiceNumber},
        {Column::InvoiceDate, invoice->date},
        {Column::ClientCode, invoice->clientCode},
    };
    // A fee that is not credited is stored as 0, not NULL; only the derived amounts below can be
    // absent, and they go through bound().
    for (int i = 0; i < FeeCount; ++i)
        values.append({FeeColumns[i], fees[i]});
    values.append({Column::Taxable, bound(note.taxable)});
    values.append({Column::Vat, bound(note.vat)});
    values.append({Column::Enpav, bound(note.enpav)});
    values.append({Column::Withholding, bound(note.withholding)});
    values.append({Column::InvoiceTotal, bound(note.invoiceTotal)});
    values.append({Column::Total, bound(note.total)});
    values.append({Column::VatRate, note.vatRate});
    values.append({Column::Regime, note.regime});
    values.append({Column::Stamp, bound(note.stamp)});
    values.append({Column::StampCharged, note.stampCharged ? 1 : 0});
    values.append({Column::Reason, reason.trimmed()});
    // The note and its trail event are written in the same transaction, so neither is committed
    // without the other.
    if (Sql::insert(db, Column::Table, values) < 0 ||
        !Trail::record(db, {Trail::Kind::CreditNote,
                            Column::Table,
                            QStringLiteral("%1/%2").arg(number).arg(year),
                            {},
                            Trail::json(values)}))
        return stored;
    if (!transaction.commit())
        return stored;
    // Set only after the commit, so a number other than 0 means the note is in the database.
    stored.number = number;
    return stored;
}

std::optional<CreditNote> fetch(const Connection &db, qint64 number, int year, bool *failed)
{
    const QList<CreditNote> found =
        list(db, QStringLiteral("%1 = :year AND %2 = :number").arg(Column::Year, Column::Number),
             {{QStringLiteral(":year"), year}, {QStringLiteral(":number"), number}}, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<CreditNote> ofYear(const Connection &db, int year, bool *failed)
{
    return list(db, QStringLiteral("%1 = :year").arg(Column::Year),
                {{QStringLiteral(":year"), year}}, failed);
}

QList<CreditNote> ofInvoice(const Connection &db, qint64 invoiceNumber, int invoiceYear,
                            bool *failed)
{
    return list(
        db,
        QStringLiteral("%1 = :year AND %2 = :number")
            .arg(Column::InvoiceYear, Column::InvoiceNumber),
        {{QStringLiteral(":year"), invoiceYear}, {QStringLiteral(":number"), invoiceNumber}},
        failed);
}

QString title(const CreditNote &note)
{
    return QStringLiteral("NOTA DI CREDITO N° %1/%2")
        .arg(note.figures.number)
        .arg(note.figures.year);
}

// A single note 3/2026 is named with the singular wording, several with the plural one and their
// numbers joined by commas.
QString voidRefusal(qint64 invoiceNumber, int invoiceYear, const QList<CreditNote> &notes)
{
    if (notes.isEmpty())
        return {};
    QStringList names;
    for (const CreditNote &note : notes)
        names << QStringLiteral("N° %1/%2").arg(note.figures.number).arg(note.figures.year);
    return QStringLiteral("La fattura N° %1/%2 non si può annullare: %3 %4. Per stornare quello "
                          "che resta emettere un'altra nota di credito.")
        .arg(invoiceNumber)
        .arg(invoiceYear)
        .arg(notes.size() == 1 ? QStringLiteral("la storna la nota di credito")
                               : QStringLiteral("la stornano le note di credito"),
             names.join(QStringLiteral(", ")));
}

// Not finding the invoice is not a failure: `done` stays false, `refusal` stays empty and `failed`
// ends false.
Voided voidInvoice(const Connection &db, qint64 number, int year, bool *failed)
{
    Voided voided;
    if (!Rights::check(Rights::Action::VoidInvoice)) {
        if (failed)
            *failed = true;
        return voided;
    }
    // Assumed to have failed from here on, so each early return below reports it without setting
    // the flag; only the end of the function clears it.
    if (failed)
        *failed = true;
    // As store() does: no note of the invoice can be written until this one commits.
    Transaction transaction(db);
    if (!transaction.isActive())
        return voided;
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return voided;
    bool readFailed = false;
    const QList<CreditNote> notes = ofInvoice(db, number, year, &readFailed);
    if (readFailed)
        return voided;
    voided.refusal = voidRefusal(number, year, notes);
    if (voided.refusal.isEmpty()) {
        // The commit runs even when no invoice was found. If it fails an empty Voided is returned,
        // so that `done` never claims a voiding that was not committed.
        voided.done = Invoices::cancel(db, number, year, &readFailed);
        if (readFailed || !transaction.commit())
            return {};
    }
    if (failed)
        *failed = false;
    return voided;
}

} // namespace CreditNotes
