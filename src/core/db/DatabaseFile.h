#pragma once

#include <QSqlError>
#include <QString>

class Connection;

// The state of the database file and of each connection to it (see Connection in Database.h).
//
// A connection that could not open tries again at its next statement, so a screen opened while
// the database was locked works once the lock is gone. A file or folder that cannot be written,
// a damaged file and a file whose tables cannot be brought up to date are opened read-only:
// reads work, every write is refused with a message that says why. The first connection to a
// file in a run checks it (PRAGMA quick_check), before anything is written to it.
namespace DatabaseFile {

// The database file's full path: DatabaseFileName in the working directory.
QString path();

// Whether an opening makes the database file when it is missing. The program's own start does
// (the clinic's first day); a command never does, so a scheduled job run in the wrong folder
// is refused instead of working on a new, empty database.
void setCreationAllowed(bool allowed);
bool creationAllowed();
// What an opening that may not create the file says when it is missing, in Italian: "nessun
// database in <cartella> (<nome>): ..." with what to do.
QString missingText(const QString &path);
// Takes the group's and the others' permissions away from the database file at path and from
// its journals (-wal, -shm, -journal), as every opening that checks the file does.
void tightenFiles(const QString &path);

// The name SQLite opens the database file at path by, for reading, with SQLITE_OPEN_URI: the
// path itself, or, in a folder that cannot be written where the file's shared-memory index is
// missing (a file in WAL mode needs one to be read, and none can be made), the file as an
// immutable one: nothing can write it there, so nothing needs to be locked or shared.
QString readingName(const QString &path);

// Opens a connection that failed before; false when it still cannot be opened (failure() says
// why; nothing is reported).
bool ensureOpen(const Connection &connection);
bool isReadOnly(const Connection &connection);
// Why the connection is read-only, in Italian ("il file ... è in sola lettura").
QString readOnlyReason(const Connection &connection);
// The last failure to open, already explained in Italian.
QSqlError failure(const Connection &connection);

// The database's own failure with an Italian explanation of what happened and what to do,
// the database's text after it. A failure outside the known states (locked, read-only,
// damaged, not a database, disk full...) is returned as it is. readOnlyReason: why the
// connection that failed is read-only, if it is.
QSqlError explained(const QSqlError &error, const QString &readOnlyReason = QString());

// True once anything was written to the database through this program since the last
// forgetWrites(): the exit copy is made only then.
bool hasWrites();
void forgetWrites();

} // namespace DatabaseFile
