#pragma once

#include <QString>

// Copies of a database on a PostgreSQL server (the address in use, see Engine.h), made and put
// back with PostgreSQL's own pg_dump and pg_restore. The connection's details reach them through
// their environment (PGHOST, PGPASSWORD...), never on a command line that others could read.
namespace ServerBackup {

struct Result
{
    bool ok = false;
    QString path;  // the copy made
    QString error; // in Italian
};

// A copy in pg_dump's custom format, <database>-<yyyy-MM-dd>[-n].dump in the folder, checked by
// reading its table of contents back (pg_restore --list).
Result make(const QString &folder);
// Puts a copy back: every table replaced in one transaction, so a failure leaves the database
// as it was.
Result restore(const QString &file);

} // namespace ServerBackup
