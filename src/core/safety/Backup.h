#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Copies of the database made with SQLite's online backup API (never a file copy of a live
// database), each verified with PRAGMA integrity_check before it counts. A copy is written
// under a temporary name and renamed only once verified, so an interrupted copy never passes
// for one. Copies are named by day (prova97_2-2026-12-13.sqlite); the last 7 days and the last
// copy of each of the last 12 months are kept.
namespace Backup {

struct Result
{
    bool ok = false;
    QString path;  // the copy made (or, for a restore, the copy of the database it replaced)
    QString error; // in Italian, saying what to do
    // Said beside a copy that was made: copies the rotation cannot date (in Italian).
    QString warning;
};

// Where copies go: the folder named in the settings (backup/cartella: a USB stick, a network
// share), else backup/ beside the database.
QString folder();

// Every verified copy in the folder, oldest first.
QStringList copies(const QString &folder);
// The newest verified copy, or empty.
QString latest(const QString &folder = Backup::folder());
// What to do about a damaged database: restore the latest verified copy (named, with the
// command), or that there is none in the copies' folder (DatabaseOpening::damagedFileAdvice).
QString restoreAdvice();
// True when the folder holds a copy made on that day.
bool hasCopyOf(const QString &folder, const QDate &day);
// True when the database was written after the newest copy was made (or there is none).
bool changedSinceLatest(const QString &folder);

// Makes one verified copy of the database file source into folder, named for day, then
// removes the copies that rotation no longer keeps.
Result make(const QString &folder, const QDate &day, const QString &source);
Result make(const QString &folder = Backup::folder());

// Copies the database file source to target, a new file readable by its owner only, and
// verifies the copy as every copy is verified. Empty on success, else what went wrong, in
// Italian, to follow a colon.
QString verifiedCopy(const QString &source, const QString &target);

// What is wrong with a database file (integrity, the tables every Zampalog file has), in
// Italian; empty when it is sound.
QString check(const QString &file);

// Removes what programs stopped in the middle of a copy or a restore left behind: unfinished
// copies beside the database and in the copies' folder, and their journals.
void removeLeftovers();

// Removes every copy but those of the last 7 days and the newest copy of each of the last 12
// months (this one included), by the dates in their names. A copy whose name holds an
// impossible date or one after today is neither counted nor removed; the warning returned
// names them (in Italian; empty when there are none).
QString rotate(const QString &folder, const QDate &today);
QString rotate(const QString &folder);

// Puts the database file `file` in place of the current database, after checking it and keeping
// a copy of the current one. A failure at any step leaves the current database as it was.
Result restore(const QString &file);

} // namespace Backup
