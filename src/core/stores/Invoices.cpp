/*
 * Splits an amount to be paid into its taxable, ENPAV, IVA and withholding parts, and numbers,
 * stores, reads, changes and cancels the invoices of one table. Whole invoices are read through
 * one column list and built by fromRow(), while the list screens take their rows from ListRows.
 * store() draws the next number of the year from the counter or the stored rows, whichever is
 * higher, inside the transaction that writes the invoice. store(), update() and cancel() write
 * their trail entry before the commit, so that a change and its entry are kept together.
 */
#include "core/stores/Invoices.h"

#include "core/Money.h"
#include "core/Rights.h"
#include "core/db/Engine.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/stores/InvoiceTotals.h"
#include "core/stores/StoredAmount.h"
#include "core/stores/Trail.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace Invoices {

namespace {

namespace Column = InvoiceColumns;

// An invoice in the trail: "12/2026".
QString trailKey(qint64 number, int year)
{
    return QStringLiteral("%1/%2").arg(number).arg(year);
}

// Each column that fromRow() reads by name must be listed here: list() and fetch() build their
// SELECT from it, and columns() hands it out for other queries.
const QString SelectColumns =
    QStringList{Column::Year,        Column::Number,       Column::Visit,      Column::Vaccines,
                Column::Surgery,     Column::Medical,      Column::Laboratory, Column::Therapy,
                Column::Date,        Column::Taxable,      Column::Vat,        Column::Enpav,
                Column::Withholding, Column::InvoiceTotal, Column::Total,      Column::ClientCode,
                Column::PaymentType, Column::State,        Column::VatRate,    Column::Regime,
                Column::Stamp,       Column::StampCharged}
        .join(QStringLiteral(", "));

// Keeps "no amount" apart from zero: a null gives no value, a stored 0 gives 0. Text that does not
// convert gives no value either, such as "12,50", since the conversion expects a decimal point.
std::optional<double> amountOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<double> amount(const Query &query, const QString &column)
{
    return amountOf(query.value(column));
}

// A missing amount is bound as a null that still has the type double, not as an untyped QVariant.
QVariant bound(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// `column` goes into the SQL text as it is, so it must be one of the column names of the code;
// only `value` is bound. An empty list can mean no match or a failed query, and `failed` tells
// which.
QList<Invoice> list(const Connection &db, const QString &column, const QString &value, bool *failed)
{
    QList<Invoice> found;
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :value ORDER BY rowid")
                        .arg(SelectColumns, Column::Table, column));
    query.bind(QStringLiteral(":value"), value);
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromRow(query));
    return found;
}

// The rows of list() for a list screen; the client's code is shown by the list by date only.
std::unique_ptr<ListRows> listRows(const QString &column, const QString &value, bool withClient,
                                   const ListRows::Sizes &sizes)
{
    ListQuery query{
        Column::Table, {Column::Number, Column::Date, Column::Total}, {QStringLiteral("rowid")}};
    // One entry for each column, in the same order, so a column added below must add its entry
    // here too, as the client's code and the year do. A null total reaches Money::text() as no
    // value instead of 0.
    query.texts = {
        [](const QVariant &number) { return QString::number(number.toLongLong()); },
        {},
        [](const QVariant &total) { return Money::text(amountOf(total)); },
    };
    if (withClient) {
        query.columns << Column::ClientCode;
        query.texts.emplace_back();
    }
    query.columns << Column::Year;
    query.texts.emplace_back([](const QVariant &year) { return QString::number(year.toInt()); });
    query.where = QStringLiteral("%1 = :value").arg(column);
    query.values = {{QStringLiteral(":value"), value}};
    return ListRows::open(query, sizes);
}

// The highest number that the counter or the stored rows of the year already hold.
bool lastNumber(const Connection &db, int year, qint64 *last)
{
    // COALESCE turns a year without a counter or without invoices into 0. With the counter at 41
    // and a stored invoice numbered 43 the result is 43, so the next number is 44 and an invoice
    // numbered past the counter is not repeated.
    Query query(db, QStringLiteral("SELECT COALESCE((SELECT MAX(%1) FROM %2 WHERE %3 = :year), 0) "
                                   "AS counted, COALESCE((SELECT MAX(%4) FROM %5 WHERE %6 = "
                                   ":year2), 0) AS stored")
                        .arg(NumberingColumns::Number, NumberingColumns::Table,
                             NumberingColumns::Year, Column::Number, Column::Table, Column::Year));
    query.bind(QStringLiteral(":year"), year).bind(QStringLiteral(":year2"), year);
    if (!query.exec() || !query.next())
        return false;
    *last = std::max(query.value(QStringLiteral("counted")).toLongLong(),
                     query.value(QStringLiteral("stored")).toLongLong());
    return true;
}

} // namespace

double feeSum(double vaccines, double visit, double surgery, double medical, double laboratory,
              double therapy)
{
    return vaccines + visit + surgery + medical + laboratory + therapy;
}

// Whether IVA is charged on the ENPAV too. Any rate but the old one says yes whatever the day; at
// the old rate it depends on the day, with 17 September 2011 already included. An invalid day at
// the old rate counts as before the change.
bool enpavBearsVat(int vatRate, const QDate &day)
{
    static const QDate lawChanged(2011, 9, 17);
    return vatRate != OldVatRate || (day.isValid() && day >= lawChanged);
}

// At the old rate the stored amounts decide, not the date: the IVA is compared with 20% of the
// fees alone and 20% of fees plus ENPAV, and the nearer wins. With taxable 100 and ENPAV 2, an IVA
// of 20.00 gives false and 20.40 gives true. A tie, as when no amounts are stored, gives false.
bool enpavBearsVat(const Invoice &invoice)
{
    if (invoice.vatRate != OldVatRate)
        return true;
    const double taxable = invoice.taxable.value_or(0);
    const double vat = invoice.vat.value_or(0);
    const double onFees = std::abs(vat - taxable * OldVatRate / 100);
    const double onBoth = std::abs(vat - (taxable + invoice.enpav.value_or(0)) * OldVatRate / 100);
    return onBoth < onFees;
}

// No day is known here, so the old rate always takes the formula without IVA on the ENPAV; a
// caller that knows better passes `enpavTaxed` itself.
Amounts privatePerson(double sum, int vatRate)
{
    return privatePerson(sum, vatRate, enpavBearsVat(vatRate, QDate()));
}

// Works backwards from the sum the client pays. At 22% a sum of 124.44 gives gross 12444, hence
// taxable 100.00, ENPAV 2.00 and IVA 22.44. Each part is rounded by itself from the sum, so for
// other sums the parts may add up to a cent more or less.
Amounts privatePerson(double sum, int vatRate, bool enpavTaxed)
{
    Amounts amounts;
    amounts.total = sum;
    amounts.vatRate = vatRate;
    if (enpavTaxed) {
        // At 22%: S = taxable x 1.02 x 1.22, in hundredths 12444 = 102 x 122.
        const double gross = 102.0 * (100 + vatRate);
        amounts.taxable = Money::round(sum * 10000 / gross, 2);
        amounts.enpav = Money::round(sum * 200 / gross, 2);
        amounts.vat = Money::round(sum * (102.0 * vatRate) / gross, 2);
        return amounts;
    }
    // The old rate without IVA on the ENPAV: 100 of fees, 2 of ENPAV and 20 of IVA make 122. The
    // 20% is built into these numbers, so `vatRate` plays no part in them.
    amounts.taxable = Money::round(sum * 100 / 122, 2);
    amounts.enpav = Money::round(sum * 2 / 122, 2);
    amounts.vat = Money::round(sum * 20 / 122, 2);
    return amounts;
}

// Here `sum` is what the client pays after keeping back the withholding, 20% of the taxable
// amount, so the invoice's own total is higher. At 22% a sum of 104.44 gives taxable 100.00, ENPAV
// 2.00, IVA 22.44, withholding 20.00 and an invoice total of 124.44.
Amounts legalPerson(double sum, int vatRate)
{
    Amounts amounts;
    amounts.total = sum;
    if (vatRate != OldVatRate) {
        // At 22%: S = taxable x (1.02 x 1.22 - 0.20), in hundredths 10444 = 102 x 122 - 2000.
        const double gross = 102.0 * (100 + vatRate);
        const double net = gross - 2000;
        amounts.vatRate = vatRate;
        amounts.taxable = Money::round(sum * 10000 / net, 2);
        amounts.enpav = Money::round(sum * 200 / net, 2);
        amounts.vat = Money::round(sum * (102.0 * vatRate) / net, 2);
        amounts.withholding = Money::round(sum * 2000 / net, 2);
        amounts.invoiceTotal = Money::round(sum * gross / net, 2);
        return amounts;
    }
    // The old rate, with IVA on the ENPAV whatever the day: a sum of 102.40 gives taxable 100.00,
    // ENPAV 2.00, IVA 20.40, withholding 20.00 and an invoice total of 122.40. `vatRate` is not
    // set on this path.
    amounts.taxable = Money::round(sum * 10000 / 10240, 2);
    amounts.enpav = Money::round(sum * 20 / 1024, 2);
    amounts.vat = Money::round(sum * 204 / 1024, 2);
    amounts.withholding = Money::round(sum * 200 / 1024, 2);
    amounts.invoiceTotal = Money::round(sum * 1224 / 1024, 2);
    return amounts;
}

QString columns()
{
    return SelectColumns;
}

// Reads the current row by column name, so the query must already stand on a row and its SELECT
// must hold the columns of columns(). Missing amounts stay without a value instead of turning into
// 0.
Invoice fromRow(const Query &query)
{
    Invoice invoice;
    invoice.year = query.value(Column::Year).toInt();
    invoice.number = query.value(Column::Number).toLongLong();
    invoice.visit = amount(query, Column::Visit);
    invoice.vaccines = amount(query, Column::Vaccines);
    invoice.surgery = amount(query, Column::Surgery);
    invoice.medical = amount(query, Column::Medical);
    invoice.laboratory = amount(query, Column::Laboratory);
    invoice.therapy = amount(query, Column::Therapy);
    invoice.date = query.text(Column::Date);
    invoice.taxable = amount(query, Column::Taxable);
    invoice.vat = amount(query, Column::Vat);
    invoice.enpav = amount(query, Column::Enpav);
    invoice.withholding = amount(query, Column::Withholding);
    invoice.invoiceTotal = amount(query, Column::InvoiceTotal);
    invoice.total = amount(query, Column::Total);
    invoice.clientCode = query.text(Column::ClientCode);
    invoice.paymentType = query.text(Column::PaymentType);
    invoice.state = query.text(Column::State);
    // Rows written before the rate was recorded were all computed at 20%.
    const QVariant rate = query.value(Column::VatRate);
    // A null, a 0 or a value that is no number all fall back to the old rate, which also makes
    // enpavBearsVat() judge the invoice by its amounts.
    invoice.vatRate = rate.isNull() || rate.toInt() == 0 ? OldVatRate : rate.toInt();
    // Rows written before the regime was recorded were all in the ordinary regime.
    const QString regime = query.text(Column::Regime).trimmed().toUpper();
    // Only RF19 is recognised, after trimming and upper-casing, so " rf19 " counts; an empty or
    // other value becomes RF01.
    invoice.regime = regime == QLatin1String("RF19") ? regime : QStringLiteral("RF01");
    invoice.stamp = amount(query, Column::Stamp);
    invoice.stampCharged = query.value(Column::StampCharged).toInt() == 1;
    return invoice;
}

// Should several rows share the number and year, the one stored first is returned. No value means
// either no such invoice or a failed query; pass `failed` to tell them apart.
std::optional<Invoice> fetch(const Connection &db, qint64 number, int year, bool *failed)
{
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :number AND %4 = :year ORDER BY "
                                   "rowid LIMIT 1")
                        .arg(SelectColumns, Column::Table, Column::Number, Column::Year));
    query.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":year"), year);
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok || !query.next())
        return std::nullopt;
    return fromRow(query);
}

QList<Invoice> ofDate(const Connection &db, const QString &date, bool *failed)
{
    return list(db, Column::Date, date, failed);
}

std::unique_ptr<ListRows> ofClientRows(const QString &clientCode, const ListRows::Sizes &sizes)
{
    return listRows(Column::ClientCode, clientCode, false, sizes);
}

std::unique_ptr<ListRows> ofDateRows(const QString &date, const ListRows::Sizes &sizes)
{
    return listRows(Column::Date, date, true, sizes);
}

// Marks the invoice as cancelled and leaves its row and number in place, so the number is not
// given out again. True only when a row was changed and committed. When no invoice matches, the
// result is false with `failed` false; a missing right or a database failure sets `failed`.
bool cancel(const Connection &db, qint64 number, int year, bool *failed)
{
    if (!Rights::check(Rights::Action::VoidInvoice)) {
        if (failed)
            *failed = true;
        return false;
    }
    Transaction transaction(db);
    Query update(db, QStringLiteral("UPDATE %1 SET %2 = :state WHERE %3 = :number AND %4 = :year")
                         .arg(Column::Table, Column::State, Column::Number, Column::Year));
    update.bind(QStringLiteral(":state"), Cancelled)
        .bind(QStringLiteral(":number"), number)
        .bind(QStringLiteral(":year"), year);
    const bool ok = transaction.isActive() && update.exec();
    const bool voided = ok && update.numRowsAffected() > 0;
    // The trail entry is written only when a row was changed, and the commit comes last: if the
    // entry cannot be recorded, the change of state is not committed either.
    const bool kept = ok &&
                      (!voided || Trail::record(db, {Trail::Kind::Voiding,
                                                     Column::Table,
                                                     trailKey(number, year),
                                                     {},
                                                     Trail::json({{Column::State, Cancelled}})})) &&
                      transaction.commit();
    if (failed)
        *failed = !kept;
    return kept && voided;
}

std::optional<RegisterList> registerList(const ListRows::Sizes &sizes)
{
    const QStringList columns = {
        Column::Number,  Column::Date,     Column::Total,   Column::State,   Column::ClientCode,
        Column::Visit,   Column::Vaccines, Column::Surgery, Column::Medical, Column::Laboratory,
        Column::Therapy, Column::Vat,      Column::Enpav,
    };
    // Positions in `columns` above, not column codes: 2 is the total, 5 to 10 the fees, 11 the IVA
    // and 12 the ENPAV. Moving or inserting a column means changing these too.
    const QList<int> amountColumns = {2, 5, 6, 7, 8, 9, 10, 11, 12};
    // One cache of written amounts for the list's life: the same amounts come back often.
    auto amounts = std::make_shared<StoredAmountTexts>();
    ListQuery query{Column::Table, columns, {QStringLiteral("rowid")}};
    for (int i = 0; i < columns.size(); ++i) {
        // The lambda holds its own share of `amounts`, so the cache outlives this function for as
        // long as the list keeps its texts.
        if (amountColumns.contains(i))
            query.texts.emplace_back(
                [amounts](const QVariant &value) { return amounts->text(value); });
        else
            query.texts.emplace_back([](const QVariant &value) {
                return value.isNull() ? QString() : value.toString();
            });
    }
    RegisterList found;
    found.rows = ListRows::open(query, sizes);
    if (!found.rows)
        return std::nullopt;
    // The totals the database keeps, read in the list's picture of the table; added up from
    // every invoice only when they are not kept.
    if (const Connection *own = found.rows->connection()) {
        // The totals are read on the list's own connection, not on another one, so that rows and
        // totals come from the same state of the database.
        QSqlDatabase db = own->database();
        if (const std::optional<InvoiceTotals::Totals> kept = InvoiceTotals::kept(db)) {
            found.issued = kept->issued;
            found.cancelled = kept->cancelled;
            return found;
        }
    }
    AmountTotal issued;
    AmountTotal cancelled;
    const bool read = found.rows->eachRow(
        {Column::Total, Column::State}, [&issued, &cancelled](const QVariantList &row) {
            const QString state = row.at(1).isNull() ? QString() : row.at(1).toString();
            if (state == Issued)
                issued.add(row.at(0).toDouble());
            else if (state == Cancelled)
                cancelled.add(row.at(0).toDouble());
        });
    // A reading that broke off would leave totals that are too low, so the whole list is given up
    // instead of being shown with them.
    if (!read)
        return std::nullopt;
    found.issued = issued.value();
    found.cancelled = cancelled.value();
    return found;
}

// Finds one row by its place in storing order, not by invoice number. First and Last ignore
// `from`. No value means that there is no such row, for instance Next on the last one, or that the
// query failed. The values come back in the order of `columns`, whose names go into the SQL
// unquoted.
std::optional<StoredRow> browse(const Connection &db, const QStringList &columns, Step step,
                                qint64 from)
{
    QString where;
    QString order = QStringLiteral("ASC");
    switch (step) {
    case Step::First:
        break;
    case Step::Last:
        order = QStringLiteral("DESC");
        break;
    case Step::Previous:
        where = QStringLiteral("WHERE rowid < :from");
        // Descending, so that LIMIT 1 takes the nearest row before `from`: with rows 3, 5 and 9
        // and `from` 9 it finds 5, where ascending order would find 3.
        order = QStringLiteral("DESC");
        break;
    case Step::Next:
        where = QStringLiteral("WHERE rowid > :from");
        break;
    case Step::Same:
        where = QStringLiteral("WHERE rowid = :from");
        break;
    }
    Query query(db,
                QStringLiteral("SELECT rowid AS row_id, %1 FROM %2 %3 ORDER BY rowid %4 LIMIT 1")
                    .arg(columns.join(QStringLiteral(", ")), Column::Table, where, order));
    if (!where.isEmpty())
        query.bind(QStringLiteral(":from"), from);
    if (!query.exec() || !query.next())
        return std::nullopt;
    StoredRow row;
    row.rowid = query.value(QStringLiteral("row_id")).toLongLong();
    for (const QString &column : columns)
        row.values << query.value(column);
    return row;
}

// `except` is the rowid of the invoice being edited, which must not count as its own twin. A
// failed query also returns false, so a caller has to look at `failed` before treating the number
// as free.
bool numberTaken(const Connection &db, qint64 year, qint64 number, qint64 except, bool *failed)
{
    Query twin(db, QStringLiteral("SELECT COUNT(*) AS twins FROM %1 WHERE %2 = :year AND %3 = "
                                  ":number AND rowid <> :row")
                       .arg(Column::Table, Column::Year, Column::Number));
    twin.bind(QStringLiteral(":year"), year)
        .bind(QStringLiteral(":number"), number)
        .bind(QStringLiteral(":row"), except);
    const bool ok = twin.exec() && twin.next();
    if (failed)
        *failed = !ok;
    return ok && twin.value(QStringLiteral("twins")).toLongLong() > 0;
}

// Writes the given columns of one row and records the old and new values in the trail, all in one
// transaction. `changes` must not be empty, because an UPDATE with nothing to set is refused by
// the database and the result is false.
bool update(const Connection &db, qint64 rowid, const ColumnValues &changes)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Number and year are asked for first, ahead of the changed columns: the trail key below takes
    // them from places 0 and 1, and mid(2) leaves the old values in the same order as `changes`.
    Sql::Values read{{Column::Number, QVariant()}, {Column::Year, QVariant()}};
    for (const auto &change : changes)
        read.append({change.first, change.second});
    const std::optional<Sql::Values> before =
        Trail::current(db, Column::Table, {QStringLiteral("rowid"), rowid}, read);
    if (!before)
        return false;
    QStringList assignments;
    // The placeholders are numbered by position, :v0, :v1 and so on, and the loop that binds them
    // must use the same positions.
    for (qsizetype i = 0; i < changes.size(); ++i)
        assignments << QStringLiteral("%1 = :v%2").arg(Engine::quoted(db, changes[i].first)).arg(i);
    Query update(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :row")
                         .arg(Column::Table, assignments.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < changes.size(); ++i)
        update.bind(QStringLiteral(":v%1").arg(i), changes[i].second);
    update.bind(QStringLiteral(":row"), rowid);
    if (!update.exec())
        return false;
    // The key is made of the number and year as they were before the change, so renumbering
    // 12/2026 to 13/2026 is recorded under 12/2026.
    const QString key = before->size() < 2 ? QString::number(rowid)
                                           : trailKey(before->at(0).second.toLongLong(),
                                                      before->at(1).second.toInt());
    return Trail::changed(db, Column::Table, key, before->mid(2), Sql::Values(changes)) &&
           transaction.commit();
}

// A forecast that reserves nothing: another desk may store an invoice first, so the number to rely
// on is the one store() returns.
std::optional<qint64> upcomingNumber(const Connection &db, int year)
{
    qint64 last = 0;
    if (!lastNumber(db, year, &last))
        return std::nullopt;
    return last + 1;
}

// Returns the number given to the invoice, or 0 when anything failed. The number and state passed
// in are ignored and replaced. The lock, the reading of the last number, the counter, the row and
// the trail entry must stay in this order inside one transaction, or two desks could draw the same
// number.
qint64 store(const Connection &db, Invoice invoice)
{
    // BEGIN IMMEDIATE: no other writer can read the same counter until this one commits. A
    // server lets other desks write meanwhile: the counter table is locked against every other
    // writer until the commit, so the next desk reads the number this one wrote.
    Transaction transaction(db);
    if (!transaction.isActive())
        return 0;
    if (Engine::isServer(db.database()) &&
        !Engine::execute(
            db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(NumberingColumns::Table)))
        return 0;
    qint64 last = 0;
    if (!lastNumber(db, invoice.year, &last))
        return 0;
    const qint64 number = last + 1;

    Query counted(
        db, QStringLiteral("UPDATE %1 SET %2 = :number WHERE %3 = :year")
                .arg(NumberingColumns::Table, NumberingColumns::Number, NumberingColumns::Year));
    counted.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":year"), invoice.year);
    if (!counted.exec())
        return 0;
    // No row updated means that the year has no counter yet, as with its first invoice, so one is
    // created holding the number just taken.
    if (counted.numRowsAffected() == 0 &&
        Sql::insert(db, NumberingColumns::Table,
                    {{Column::Year, invoice.year}, {NumberingColumns::Number, number}}) < 0)
        return 0;

    invoice.number = number;
    invoice.state = Issued;
    Sql::Values values = {
        {Column::Year, invoice.year},
        {Column::Number, invoice.number},
        {Column::Visit, bound(invoice.visit)},
        {Column::Vaccines, bound(invoice.vaccines)},
    };
    // A fee or amount that the invoice does not have is left out of the row.
    const auto optional = [&values](const QString &column, const std::optional<double> &value) {
        // These columns are not named in the INSERT at all when there is no value, while visit and
        // vaccines above are always named and get an explicit null.
        if (value)
            values.append({column, *value});
    };
    optional(Column::Surgery, invoice.surgery);
    optional(Column::Medical, invoice.medical);
    optional(Column::Laboratory, invoice.laboratory);
    optional(Column::Therapy, invoice.therapy);
    values.append({Column::Date, invoice.date});
    optional(Column::Taxable, invoice.taxable);
    optional(Column::Vat, invoice.vat);
    optional(Column::Enpav, invoice.enpav);
    optional(Column::Withholding, invoice.withholding);
    optional(Column::InvoiceTotal, invoice.invoiceTotal);
    optional(Column::Total, invoice.total);
    values.append({Column::ClientCode, invoice.clientCode});
    values.append({Column::PaymentType, invoice.paymentType});
    values.append({Column::State, invoice.state});
    values.append({Column::VatRate, invoice.vatRate});
    values.append({Column::Regime, invoice.regime});
    optional(Column::Stamp, invoice.stamp);
    // The charged flag is stored only beside a stamp duty; without one, fromRow() reads the null
    // back as not charged.
    if (invoice.stamp)
        values.append({Column::StampCharged, invoice.stampCharged ? 1 : 0});
    if (Sql::insert(db, Column::Table, values) < 0 ||
        !Trail::inserted(db, Column::Table, trailKey(number, invoice.year), values))
        return 0;
    // The number counts as given only once the commit succeeds; until then neither the counter nor
    // the row is final.
    return transaction.commit() ? number : 0;
}

} // namespace Invoices
