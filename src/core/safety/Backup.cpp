/*
 * Makes, verifies, rotates and restores copies of the SQLite database. Both a backup and a restore
 * build the new file under a temporary name with copyVerified, which runs the online backup and
 * checks the result, and rename it only once that has passed. make sends a day's copy through
 * makeNamed and then thins out the folder; restore checks the chosen file, takes the lock, empties
 * the write-ahead log, keeps the current database and only then replaces it, in that order. File
 * names carry the state: only names matching copyName count as copies for latest and rotate.
 * Helpers report problems as Italian phrases, empty on success, which their callers build into
 * full messages.
 */
#include "core/safety/Backup.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseLock.h"
#include "core/db/Sqlite.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/DrugSaleColumns.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/db/columns/NoteColumns.h"
#include "core/db/columns/PatientColumns.h"
#include "core/db/columns/RecordCardColumns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using Sqlite::Handle;

// The tables every database file the program ever made has; later tables are added by the
// upgrade when the file is opened.
const QStringList requiredTables = {ClientColumns::Table,     PatientColumns::Table,
                                    InvoiceColumns::Table,    NumberingColumns::Table,
                                    RecordCardColumns::Table, DrugSaleColumns::Table,
                                    NoteColumns::Table};

// Only the last extension is dropped. Every name built or recognised here starts with this stem,
// so changing the database's file name also changes which existing files count as copies.
QString stem()
{
    return QFileInfo(QString::fromLatin1(DatabaseFileName)).completeBaseName();
}

// prova97_2-2026-12-13.sqlite: a day's copy; prova97_2-2026-12-13-ripristino-223015.sqlite: the
// copy kept before a restore.
const QRegularExpression &copyName()
{
    // Built once and anchored at both ends, so a name with anything extra does not match. Group 1
    // is the date, which rotate reads back. The pattern checks digits only: 2026-13-45 matches
    // here and is turned away later as an invalid date.
    static const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})(-ripristino-\\d{6})?\\.sqlite$")
            .arg(QRegularExpression::escape(stem())));
    return pattern;
}

// One name per day: a second copy made on the same day takes the place of the first.
QString nameFor(const QDate &day)
{
    return QStringLiteral("%1-%2.sqlite").arg(stem(), day.toString(QStringLiteral("yyyy-MM-dd")));
}

// Opens a connection owned by the returned handle, or gives nullptr with SQLite's message in
// *error when error is not null. Without SQLITE_OPEN_CREATE in the flags, a file that does not
// exist is an error and is not created.
Handle openHandle(const QString &path, int flags, QString *error)
{
    sqlite3 *raw = nullptr;
    const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // Taken over before the status is looked at, because SQLite usually hands back a connection
    // even when opening fails, and that one must be closed too.
    Handle handle(raw);
    if (status != SQLITE_OK) {
        // The message belongs to the connection, so it is copied while the handle is still alive.
        // raw is null only when SQLite could not allocate a connection, and then the status code
        // alone supplies the text.
        if (error)
            *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(status));
        return nullptr;
    }
    // Statements on this connection wait up to 5000 ms for another's lock before they report busy.
    sqlite3_busy_timeout(raw, 5000);
    return handle;
}

// Collects the first column of each row as text. error must not be null. A failure midway still
// returns the values read so far, so callers look at *error before they use the list.
QStringList column(sqlite3 *handle, const char *sql, QString *error)
{
    QStringList values;
    const Sqlite::Statement statement = Sqlite::prepare(handle, sql, error);
    if (!statement)
        return values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
        values << Sqlite::value(statement.get(), 0).toString();
    if (step != SQLITE_DONE)
        *error = Sqlite::errorText(handle);
    return values;
}

// Runs two tests, the cheaper one last: SQLite's own integrity check, then the presence of the
// required tables, since a sound SQLite file may belong to another program. Returns an empty
// string when both pass, otherwise a phrase without a final stop for the caller's sentence.
QString checkHandle(sqlite3 *handle)
{
    QString error;
    const QStringList integrity = column(handle, "PRAGMA integrity_check", &error);
    if (!error.isEmpty())
        return QStringLiteral("il controllo di integrità non è riuscito (%1)").arg(error);
    // A sound database gives exactly one row, "ok"; a damaged one gives a row for each problem, of
    // which the first three are enough for the message.
    if (integrity != QStringList{QStringLiteral("ok")})
        return QStringLiteral("il controllo di integrità ha trovato danni (%1)")
            .arg(integrity.mid(0, 3).join(QStringLiteral("; ")));
    const QStringList tables =
        column(handle, "SELECT name FROM sqlite_master WHERE type = 'table'", &error);
    if (!error.isEmpty())
        return QStringLiteral("le tabelle non si possono leggere (%1)").arg(error);
    QStringList missing;
    for (const QString &table : requiredTables) {
        // SQLite ignores case in table names, so the comparison does too.
        if (!tables.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    if (!missing.isEmpty())
        return QStringLiteral("non è un database di Zampalog: mancano le tabelle %1")
            .arg(missing.join(QStringLiteral(", ")));
    return {};
}

// Copies source into a new file at target through the online backup API, with a rollback
// journal (a copy on a USB stick needs no -wal file), and verifies the copy. Empty on success.
QString copyVerified(const QString &source, const QString &target)
{
    QString error;
    Handle from = openHandle(DatabaseFile::readingName(source),
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &error);
    if (!from)
        return QStringLiteral("il database non si può leggere (%1)").arg(error);
    // The old target goes first and an empty private file takes its place, so the data is never
    // written to a file with wider permissions. The open below can therefore do without
    // SQLITE_OPEN_CREATE.
    QFile::remove(target);
    if (!Files::createPrivate(target))
        return QStringLiteral("il file %1 non si può creare").arg(QDir::toNativeSeparators(target));
    Handle to = openHandle(target, SQLITE_OPEN_READWRITE, &error);
    if (!to)
        return QStringLiteral("il file %1 non si può scrivere (%2)")
            .arg(QDir::toNativeSeparators(target), error);

    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        return QStringLiteral("la copia non è partita (%1)").arg(Sqlite::errorText(to.get()));
    int status = SQLITE_OK;
    // A writer holding the lock is waited for a while; the copy itself is taken in one step, so
    // it is one consistent state of the database.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // -1 asks for all remaining pages in one call. Success is SQLITE_DONE, not SQLITE_OK; busy
        // and locked are the two results worth another try, with pauses adding up to about 10
        // seconds over 100 attempts.
        status = sqlite3_backup_step(backup, -1);
        if (status != SQLITE_BUSY && status != SQLITE_LOCKED)
            break;
        QThread::msleep(100);
    }
    // Needed after a failed step as well: it frees the backup object, which must be gone before
    // either connection is closed.
    sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE)
        return QStringLiteral("la copia non è riuscita (%1)")
            .arg(QString::fromUtf8(sqlite3_errstr(status)));
    from.reset();
    // The journal mode is recorded in the database header and is copied along with the pages, so a
    // copy of a WAL database would be in WAL mode too until this switches it back.
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return QStringLiteral("la copia non si può completare (%1)")
            .arg(Sqlite::errorText(to.get()));
    // The check reads the copy, not the source, so it also covers what happened while writing. The
    // connection is then closed before the file is synced to disk.
    const QString problem = checkHandle(to.get());
    to.reset();
    if (!problem.isEmpty())
        return problem;
    if (!Files::sync(target))
        return QStringLiteral("la copia non si può scrivere sul disco");
    return {};
}

// Shared by the daily copy and the copy kept before a restore, which differ only in name. The copy
// is built beside its final place, so a copy already there under the same name is replaced only by
// one that has passed the check.
Backup::Result makeNamed(const QString &folder, const QString &name, const QString &source)
{
    Backup::Result result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("Il database %1 non esiste: non c'è nulla da copiare.")
                           .arg(QDir::toNativeSeparators(source));
        return result;
    }
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: la cartella %1 non si può "
                                      "creare. Controllare che il disco sia collegato e "
                                      "scrivibile.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Done before this copy's own temporary file exists. The database's folder is included because
    // a restore builds its file there.
    Files::removeStaleParts(folder);
    Files::removeStaleParts(QFileInfo(DatabaseFile::path()).absolutePath());
    const QString target = QDir(folder).filePath(name);
    const QString temporary = Files::partBeside(target);
    QString problem = copyVerified(source, temporary);
    // SQLite names a full disk as an input or output error at best.
    if (!problem.isEmpty() && Files::isFull(temporary))
        problem = Files::fullText(temporary);
    else if (!problem.isEmpty() && Files::isFull(source))
        problem = QStringLiteral("il database non si può leggere: %1").arg(Files::fullText(source));
    // The order of the two tests matters: a copy with a problem never reaches putInPlace. An empty
    // problem inside the block therefore means that the rename is what failed.
    if (!problem.isEmpty() || !Files::putInPlace(temporary, target)) {
        QFile::remove(temporary);
        result.error =
            QStringLiteral("Copia di sicurezza non riuscita: %1. La copia incompleta è "
                           "stata eliminata; le copie precedenti restano in %2.")
                .arg(problem.isEmpty() ? QStringLiteral("il file non si può rinominare") : problem,
                     QDir::toNativeSeparators(folder));
        return result;
    }
    result.ok = true;
    result.path = target;
    return result;
}

} // namespace

namespace Backup {

// Whatever is at target is removed before copying starts, and a failed copy may leave an
// incomplete file there, so the caller deletes it when the returned text is not empty.
QString verifiedCopy(const QString &source, const QString &target)
{
    return copyVerified(source, target);
}

QString folder()
{
    const QString chosen = Settings::open()->value(QStringLiteral("backup/cartella")).toString();
    const QDir beside = QFileInfo(DatabaseFile::path()).absoluteDir();
    // filePath leaves an absolute setting as it is and resolves a relative one against the
    // database's folder, not the working directory. With no setting, the copies go to "backup"
    // beside the database.
    return QDir::cleanPath(beside.filePath(chosen.isEmpty() ? QStringLiteral("backup") : chosen));
}

QStringList copies(const QString &folder)
{
    QStringList found;
    const QStringList names =
        QDir(folder).entryList({stem() + QStringLiteral("-*.sqlite")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // The wildcard also lets through names such as
        // prova97_2-danneggiato-2026-12-13-223015.sqlite; the exact pattern keeps those out of
        // restoreAdvice, latest and rotate.
        if (copyName().match(name).hasMatch())
            found << QDir(folder).filePath(name);
    }
    return found;
}

QString restoreAdvice()
{
    const QString copy = latest();
    if (copy.isEmpty())
        return QStringLiteral(
                   "Non risulta nessuna copia di sicurezza verificata nella cartella %1.")
            .arg(QDir::toNativeSeparators(folder()));
    return QStringLiteral("Chiudere Zampalog e ripristinare l'ultima copia di sicurezza "
                          "verificata, %1, con il comando: zampalog --restore \"%1\"")
        .arg(QDir::toNativeSeparators(copy));
}

// Goes by modification time, not by the date in the name, because a day's copy and a pre-restore
// copy can share a date. On equal times the later one in name order wins. Empty when the folder
// holds no copies.
QString latest(const QString &folder)
{
    QString newest;
    QDateTime newestTime;
    for (const QString &path : copies(folder)) {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (newest.isEmpty() || modified >= newestTime) {
            newest = path;
            newestTime = modified;
        }
    }
    return newest;
}

// Looks for the plain daily name only; a copy kept before a restore on that day does not count.
bool hasCopyOf(const QString &folder, const QDate &day)
{
    return QFileInfo(QDir(folder).filePath(nameFor(day))).isFile();
}

bool changedSinceLatest(const QString &folder)
{
    const QString newest = latest(folder);
    if (newest.isEmpty())
        return true;
    const QDateTime copied = QFileInfo(newest).lastModified();
    // In WAL mode a save may reach only the -wal file and leave the main file's time alone. With a
    // copy from 18:00, a main file from 17:00 and a log from 18:05, the answer is true.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        const QFileInfo file(DatabaseFile::path() + suffix);
        if (file.exists() && file.lastModified() > copied)
            return true;
    }
    return false;
}

Result make(const QString &folder, const QDate &day, const QString &source)
{
    Result result = makeNamed(folder, nameFor(day), source);
    // Old copies are deleted only after a new one is in place, so repeated failures never empty
    // the folder. The later of day and today is passed on, otherwise a copy dated ahead of the
    // clock would be reported as a future one. A rotation warning leaves ok true.
    if (result.ok)
        result.warning = rotate(folder, std::max(day, Clock::today()));
    return result;
}

Result make(const QString &folder)
{
    return make(folder, Clock::today(), DatabaseFile::path());
}

// Returns an empty string when the file can be restored. It is opened read-only, and the phrase
// returned fits inside a caller's sentence.
QString check(const QString &file)
{
    if (const QString problem = Files::notAFile(file); !problem.isEmpty())
        return problem;
    QString error;
    Handle handle =
        openHandle(DatabaseFile::readingName(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &error);
    if (!handle)
        return QStringLiteral("il file non si può aprire (%1)").arg(error);
    return checkHandle(handle.get());
}

void removeLeftovers()
{
    Files::removeStaleParts(QFileInfo(DatabaseFile::path()).absolutePath());
    Files::removeStaleParts(folder());
}

// Groups the copies by the date in their name, so a day's copy and its pre-restore copies are kept
// or deleted together. today is a parameter because make may pass a later day than the clock's.
// The returned warning is empty unless some names were set aside.
QString rotate(const QString &folder, const QDate &today)
{
    std::map<QDate, QStringList> byDay;
    QStringList odd;
    for (const QString &path : copies(folder)) {
        const QString name = QFileInfo(path).fileName();
        const QDate day =
            QDate::fromString(copyName().match(name).captured(1), QStringLiteral("yyyy-MM-dd"));
        // A name whose date cannot be or is yet to come says nothing about the copy's age: it
        // is left alone and takes no place.
        if (!day.isValid() || day > today)
            odd << name;
        else
            byDay[day] << path;
    }
    // The copies of the last 7 days, and the newest copy of each of the last 12 months (this
    // one included).
    const QDate firstDay = today.addDays(-6);
    // Counting back from the first of the month takes in whole months. For 2026-12-13 the limits
    // are 2026-12-07 for the days and 2026-01-01 for the months.
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    std::set<QDate> kept;
    std::set<std::pair<int, int>> months;
    // Newest first. (clang-tidy's clang cannot read this library's std::ranges views.)
    // NOLINTNEXTLINE(modernize-loop-convert)
    for (auto day = byDay.rbegin(); day != byDay.rend(); ++day) {
        const std::pair<int, int> month{day->first.year(), day->first.month()};
        if (day->first >= firstDay || (day->first >= firstMonth && !months.count(month)))
            kept.insert(day->first);
        // Recorded for each day, kept or not, so only a month's newest day can hold its place. On
        // 2026-12-13, with copies of 13 and 5 December and 30 and 20 November, the 13th stays as a
        // recent day, the 5th goes because December is already present, the 30th stays for
        // November and the 20th goes.
        months.insert(month);
    }
    for (const auto &[day, paths] : byDay) {
        if (kept.count(day))
            continue;
        for (const QString &path : paths)
            QFile::remove(path);
    }
    if (odd.isEmpty())
        return {};
    return QStringLiteral("Attenzione: nella cartella %1 ci sono copie con una data impossibile "
                          "o futura nel nome, che la rotazione non conta e non elimina: %2. "
                          "Controllare la data del computer.")
        .arg(QDir::toNativeSeparators(folder), odd.join(QStringLiteral(", ")));
}

QString rotate(const QString &folder)
{
    return rotate(folder, Clock::today());
}

namespace {

// Everything in the write-ahead log goes into the file itself, and nobody else may have the
// database open from here on: what is kept after this is all there is. False when another
// program still has the database open.
bool logFlushed(const QString &current)
{
    QString error;
    Handle handle = openHandle(current, SQLITE_OPEN_READWRITE, &error);
    if (!handle)
        return true;
    int busy = 1;
    {
        // Finalized before the handle closes: a statement left open keeps it open.
        const Sqlite::Statement statement =
            Sqlite::prepare(handle.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
        if (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
            busy = sqlite3_column_int(statement.get(), 0);
    }
    handle.reset();
    const QFileInfo log(current + QStringLiteral("-wal"));
    // The last connection to close removes the -wal file, so one that is still there after this
    // handle has closed points to another connection.
    return busy == 0 && !log.exists();
}

// The database being replaced is kept; one that is damaged is kept as it is, under a name that
// never passes for a verified copy. False with the error in the result when it cannot be kept.
bool keepReplaced(const QString &current, const QString &folder, const QDateTime &now,
                  Result &result)
{
    const QString name = QStringLiteral("%1-%2-ripristino-%3.sqlite")
                             .arg(stem(), now.toString(QStringLiteral("yyyy-MM-dd")),
                                  now.toString(QStringLiteral("HHmmss")));
    const Result kept = makeNamed(folder, name, current);
    if (kept.ok) {
        result.path = kept.path;
        return true;
    }
    // The verified copy failed, and this tells why: if the current database is sound, the trouble
    // lies with the folder or the disk, and the restore stops. Only a database that fails the
    // check goes on to the plain file copy below.
    if (check(current).isEmpty()) {
        result.error = kept.error + QStringLiteral(" Ripristino annullato: il database "
                                                   "attuale non è stato toccato.");
        return false;
    }
    const QString damaged =
        QDir(folder).filePath(QStringLiteral("%1-danneggiato-%2.sqlite")
                                  .arg(stem(), now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    if (!Files::makePrivateFolder(folder) || !QFile::copy(current, damaged)) {
        result.error = QStringLiteral("Il database attuale, danneggiato, non si può "
                                      "conservare in %1: ripristino annullato, il "
                                      "database non è stato toccato.")
                           .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    Files::tighten(damaged);
    // In either case result.path names where the replaced database was kept, not the file that was
    // restored.
    result.path = damaged;
    return true;
}

// The copy verified beside the database, then put in its place. False with the error in the
// result.
bool replaceWith(const QString &source, const QString &current, Result &result)
{
    // Placed beside the database so that the final step is a rename within one folder. The source
    // is copied and never moved, so the backup remains available after the restore.
    const QString temporary = Files::partBeside(current);
    const QString copyProblem = copyVerified(source, temporary);
    if (!copyProblem.isEmpty()) {
        QFile::remove(temporary);
        result.error =
            QStringLiteral("Ripristino non riuscito: %1. Il database attuale non è stato "
                           "toccato.")
                .arg(copyProblem);
        return false;
    }
    // The log of the old file must never be applied to the new one; it is gone by now.
    QFile::remove(current + QStringLiteral("-wal"));
    // The -shm file is the shared index of the -wal file and has no use without it.
    QFile::remove(current + QStringLiteral("-shm"));
    if (!Files::putInPlace(temporary, current)) {
        QFile::remove(temporary);
        result.error = QStringLiteral("Ripristino non riuscito: il file %1 non si può sostituire. "
                                      "Il database attuale non è stato toccato.")
                           .arg(QDir::toNativeSeparators(current));
        return false;
    }
    return true;
}

} // namespace

// Each step before replaceWith can stop the restore with the current database still in its place.
// The file is checked first, so an unusable one is refused before the lock is taken or anything is
// kept.
Result restore(const QString &file)
{
    Result result;
    const QString source = QFileInfo(file).absoluteFilePath();
    const QString current = DatabaseFile::path();
    if (QFileInfo(source) == QFileInfo(current)) {
        result.error = QStringLiteral("Il file da ripristinare è il database stesso: indicare una "
                                      "copia di sicurezza.");
        return result;
    }
    const QString problem = check(source);
    if (!problem.isEmpty()) {
        result.error = QStringLiteral("Il file %1 non può essere ripristinato: %2. Il database "
                                      "attuale non è stato toccato.")
                           .arg(QDir::toNativeSeparators(source), problem);
        return result;
    }

    // Nobody opens the database from here to the rename: a save made on the old file after its
    // copy is kept would be lost.
    const DatabaseLock held = DatabaseLock::forRestore(current, 5000);
    if (!held.held()) {
        result.error = QStringLiteral("Ripristino non riuscito: %1. Chiudere Zampalog su questo "
                                      "computer e riprovare. Il database non è stato toccato.")
                           .arg(held.error());
        return result;
    }
    Files::removeStaleParts(QFileInfo(current).absolutePath());

    // The qualified name is needed: inside its own initializer the new variable already hides the
    // function.
    const QString folder = Backup::folder();
    const QDateTime now = QDateTime::currentDateTime();
    // With no current database there is nothing to flush or keep; the restore goes ahead and
    // result.path stays empty.
    if (QFileInfo(current).isFile()) {
        if (!logFlushed(current)) {
            result.error = QStringLiteral("Il database è in uso da un altro programma: "
                                          "chiudere Zampalog su questo computer e riprovare. "
                                          "Il database non è stato toccato.");
            return result;
        }
        // Comes after the flush, so that even a plain file copy holds what was in the log. If the
        // database cannot be kept, it is not replaced.
        if (!keepReplaced(current, folder, now, result))
            return result;
    }
    result.ok = replaceWith(source, current, result);
    return result;
}

} // namespace Backup
