#pragma once

#include <optional>

class QSqlDatabase;

// The totals of the invoice list (issued and cancelled invoices), kept current in the database
// by triggers in the transaction of every change to Fatture (see Schema.cpp and
// ServerSchema.cpp), so that opening the list does not add up every invoice.
namespace InvoiceTotals {

struct Totals
{
    double issued = 0;
    double cancelled = 0;
};

// The kept totals, read on this database as it stands (inside its read transaction, when it
// has one); std::nullopt when they must be added up from the invoices instead (a total stored
// as text, a table just made for a file that had invoices) or cannot be read.
std::optional<Totals> kept(QSqlDatabase &db);

// Adds up every invoice, as the list would, compares the sums with the kept totals and
// rewrites these when they differ, in one transaction that holds back every change to the
// invoices meanwhile. False when the database failed (nothing is changed then).
bool check(QSqlDatabase &db);

} // namespace InvoiceTotals
