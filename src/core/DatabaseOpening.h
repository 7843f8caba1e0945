#pragma once

#include <QString>

class QSqlDatabase;

// What opening the database entails beyond the database's own checks, named here in code for
// core/db/, which knows no table's meaning and nothing of the copies. The connection calls these
// itself (DatabaseFile.cpp for the file, Engine.cpp for a server), so that every program that opens
// the database does the same, whatever it set up before: ours, a command's, a test's.
namespace DatabaseOpening {

// Run on the first opening of a writable database in a run: the invoice list's kept totals
// against the invoices themselves (InvoiceTotals::check).
void checkOnFirstOpening(QSqlDatabase &db);

// What the messages about a damaged file advise: the latest verified copy and how to restore
// it (Backup::restoreAdvice).
QString damagedFileAdvice();

} // namespace DatabaseOpening
