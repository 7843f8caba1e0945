/*
 * Reads the running totals of issued and cancelled invoices that the database keeps, and rebuilds
 * them when they no longer match the invoices. Both entry points load the kept rows into a
 * two-place array, issued first and cancelled second, and the sums and state names in check()
 * follow the same order. kept() only reads, and gives nothing while either row is marked for
 * redoing. check() adds up the invoices inside its own transaction, rewrites the rows that differ
 * and clears that mark.
 */
#include "core/stores/InvoiceTotals.h"

#include "core/db/Engine.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/stores/Invoices.h"
#include "core/stores/StoredAmount.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace InvoiceTotals {

namespace {

namespace Column = InvoiceTotalColumns;

// One kept row: a running sum, the correction carried beside it, and whether it must be redone.
// `stale` starts true, so a state whose row is missing from the table counts as not kept.
struct Kept
{
    double sum = 0;
    double error = 0;
    bool stale = true;
};

// The kept sums of the issued and of the cancelled invoices; false when they cannot be read.
bool readKept(QSqlQuery &query, std::array<Kept, 2> &found)
{
    if (!query.exec(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                        .arg(Column::State, Column::Sum, Column::Compensation, Column::Redo,
                             Column::Table)))
        return false;
    while (query.next()) {
        const QString state = query.value(0).toString();
        // The place in `found`: 0 for issued, 1 for cancelled; a row of another state is passed
        // over.
        const int at = state == Invoices::Issued ? 0 : state == Invoices::Cancelled ? 1 : -1;
        if (at >= 0)
            found.at(at) = {query.value(1).toDouble(), query.value(2).toDouble(),
                            query.value(3).toLongLong() != 0};
    }
    query.finish();
    return true;
}

} // namespace

std::optional<Totals> kept(QSqlDatabase &db)
{
    QSqlQuery query(db);
    std::array<Kept, 2> found;
    if (!readKept(query, found) || found[0].stale || found[1].stale)
        return std::nullopt;
    return Totals{found[0].sum + found[0].error, found[1].sum + found[1].error};
}

bool check(QSqlDatabase &db)
{
    const bool server = Engine::isServer(db);
    QSqlQuery query(db);
    if (!query.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    const auto rollBack = [&db] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // On the server the kept rows are locked first: a desk that changes an invoice meanwhile
    // waits for them, so the sums below and the kept totals speak of the same invoices.
    if (server &&
        !query.exec(
            QStringLiteral("SELECT %1 FROM %2 FOR UPDATE").arg(Column::State, Column::Table)))
        return rollBack();
    query.finish();
    std::array<Kept, 2> stored;
    if (!readKept(query, stored))
        return rollBack();
    // The invoices in storing order, as the list adds them up.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                        .arg(InvoiceColumns::Total, InvoiceColumns::State, InvoiceColumns::Table)))
        return rollBack();
    std::array<AmountTotal, 2> sums;
    while (query.next()) {
        const QString state = query.value(1).isNull() ? QString() : query.value(1).toString();
        if (state == Invoices::Issued)
            sums[0].add(query.value(0).toDouble());
        else if (state == Invoices::Cancelled)
            sums[1].add(query.value(0).toDouble());
    }
    // next() also returns false on a read error, so a list read halfway is caught here, before its
    // partial sums could overwrite the kept ones.
    if (query.lastError().isValid())
        return rollBack();
    query.finish();
    const std::array<QString, 2> states = {Invoices::Issued, Invoices::Cancelled};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Kept &kept = stored.at(i);
        const AmountTotal &sum = sums.at(i);
        // The doubles are compared exactly, with no tolerance. A stale row is rewritten even when
        // its numbers agree, because the rewrite is also what sets the redo column back to 0.
        if (!kept.stale && kept.sum == sum.sum() && kept.error == sum.error())
            continue;
        QSqlQuery rewrite(db);
        rewrite.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = 0 WHERE %5 = ?")
                            .arg(Column::Table, Column::Sum, Column::Compensation, Column::Redo,
                                 Column::State));
        rewrite.addBindValue(sum.sum());
        rewrite.addBindValue(sum.error());
        rewrite.addBindValue(states.at(i));
        if (!rewrite.exec())
            return rollBack();
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return rollBack();
    return true;
}

} // namespace InvoiceTotals
