#pragma once

#include <QString>

#include <functional>

// Copies of a database on a PostgreSQL server (the address in use, see Engine.h), made and put
// back with PostgreSQL's own pg_dump and pg_restore. The connection's details reach them through
// their environment (PGHOST, PGPASSWORD...), never on a command line that others could read.
// They go with the program: a program killed while one runs takes it along.
namespace ServerBackup {

struct Result
{
    bool ok = false;
    QString path;  // the copy made (or, for a restore, the copy kept of the database replaced)
    QString error; // in Italian
};

// A copy in pg_dump's custom format, <database>-<yyyy-MM-dd>[-n].dump in the folder, checked by
// reading its table of contents back (pg_restore --list).
Result make(const QString &folder);

// Puts a copy back, as the file's restore does, in steps that a kill at any moment leaves with
// the current database whole and in use:
//  1. a verified copy of the current database, <database>-<yyyy-MM-dd>-ripristino-<HHmmss>.dump
//     in the copies' folder (Backup::folder());
//  2. the copy to restore put into a new database beside it, <database>_ripristino, in one
//     transaction;
//  3. the switch, one transaction on the server's maintenance database: the other sessions of
//     the database ended (the desks' next statement opens a session again, on the restored
//     database), the current database renamed <database>_sostituito and the new one given its
//     name; then the replaced one is dropped, its copy being kept.
// A desk that holds tables (a list open, a save under way) makes the restore give up and say so,
// as does a session that cannot be ended (another user's). What a killed restore left (a
// half-restored new database, a replaced one not yet dropped) the next restore removes first.
// The user needs the right to create databases and to own this one.
Result restore(const QString &file);

// The restore's steps, in order, for tests that stop it at each of them.
enum class Step {
    Checked,   // the copy to restore checked, nothing done yet
    Copying,   // pg_dump is copying the current database
    Copied,    // the current database's copy verified
    Created,   // the new database made, still empty
    Restoring, // pg_restore is filling the new database
    Restored,  // the new database complete, the switch next
    Switching, // inside the switch's transaction, both renames made, not yet committed
    Switched,  // the new database under the current one's name, the replaced one not dropped
};
// Called at each step, in the restoring thread; an empty function calls nothing.
void setStepObserver(std::function<void(Step)> observer);

} // namespace ServerBackup
