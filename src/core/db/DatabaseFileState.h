#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class Connection;
class QSqlDriver;
struct sqlite3;

// What this run knows about the database file and each connection to it, kept by
// DatabaseFile.cpp and read by the kept connections, Query, Transaction and Sql::. Private to
// db/: the rest of the program asks DatabaseFile.h.
namespace DatabaseFile {

// What this run learnt about a database file, by file (path, device and inode): a file put in
// place of another is checked afresh, and so is one whose main file changed behind the
// program's back (its own writes go to the write-ahead log).
struct FileState
{
    QString checkedStamp;
    bool damaged = false;
    QString layoutProblem;
};

// What a connection knows about itself beyond Connection's own members, by its driver (one
// per connection, kept across reopening).
struct ConnectionState
{
    bool open = false;
    bool readOnly = false;
    QString readOnlyReason;
    QSqlError failure;
    QString fileKey;
};

FileState stateOf(const QString &key);
ConnectionState connectionState(const QSqlDriver *driver);
// A connection that is closed for good is forgotten.
void forgetConnection(const QSqlDriver *driver);
// A connection to the server that was lost opens again at its next statement.
void forgetIfLost(const QSqlError &error, const QSqlDriver *driver);

// The file's key in the states (path, device and inode), and its stamp (time and size of its
// main file), which tells whether it was checked as it is now.
QString fileKey(const QString &path);
QString fileStamp(const QString &path);

// The connection, opened again first if it failed before (ensureOpen()).
QSqlDatabase opened(const Connection &connection);
// The SQLite handle behind a connection; null on a server.
sqlite3 *engineOf(const QSqlDatabase &db);

// A write refused before it reaches a read-only connection, in the words SQLite would use.
QSqlError readOnlyRefusal(const QString &reason);
// Something was written through this program (hasWrites()).
void noteWrite();

} // namespace DatabaseFile
