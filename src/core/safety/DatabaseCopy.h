#pragma once

#include <QString>
#include <QStringList>

// Copies every row of the program's tables from one database into a new one, for a clinic that
// moves from the single desk's SQLite file to a PostgreSQL server, or back. A side is a file
// path or a postgresql:// address (see Engine.h).
//
// All or nothing: a file is written under a temporary name and renamed into place at the end; a
// server gets everything in one transaction. Codes, the hidden storing order of invoices and
// the code counters are kept, so the next client gets the code it would have got. Before the
// end, each table's rows are counted on both sides.
namespace DatabaseCopy {

struct Result
{
    bool ok = false;
    QString error;      // in Italian
    QStringList counts; // "Anagrafica: 12 righe", one per table
};

Result copy(const QString &from, const QString &to);

} // namespace DatabaseCopy
