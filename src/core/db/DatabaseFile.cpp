#include "core/db/DatabaseFile.h"

#include "core/DatabaseOpening.h"
#include "core/Files.h"
#include "core/db/Collation.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/DatabaseLock.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/Schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

#include <sys/stat.h>

namespace DatabaseFile {
namespace {

std::atomic<bool> written{false};
std::atomic<bool> mayCreate{true};

// The states of the files and of the connections of this run, under one lock.
std::mutex stateMutex;
QHash<QString, FileState> &fileStates()
{
    static QHash<QString, FileState> states;
    return states;
}

template <typename Change> void changeState(const QString &key, Change change)
{
    const std::lock_guard lock(stateMutex);
    change(fileStates()[key]);
}

QHash<const QSqlDriver *, ConnectionState> &connectionStates()
{
    static QHash<const QSqlDriver *, ConnectionState> states;
    return states;
}

void setConnectionState(const QSqlDriver *driver, const ConnectionState &state)
{
    const std::lock_guard lock(stateMutex);
    connectionStates().insert(driver, state);
}

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString damagedText()
{
    return QStringLiteral("Il database %1 è danneggiato: il programma lo apre in sola lettura e "
                          "non vi scrive nulla. %2")
        .arg(QDir::toNativeSeparators(DatabaseFile::path()), DatabaseOpening::damagedFileAdvice());
}

QSqlError italian(const QString &text, const QString &databaseText = QString(),
                  QSqlError::ErrorType type = QSqlError::ConnectionError)
{
    return {QString(),
            databaseText.isEmpty()
                ? text
                : text + QStringLiteral("\n\nMessaggio del database: ") + databaseText,
            type};
}

QSqlError firstError(const QSqlQuery &query, const QSqlDatabase &db)
{
    QSqlError error = query.lastError();
    if (!error.isValid())
        error = db.lastError();
    if (!error.isValid())
        error = QSqlError(QString(), QStringLiteral("Impossibile preparare il database"),
                          QSqlError::ConnectionError);
    return error;
}

// How long an opening waits for a restore under way before it is reported.
constexpr int RestoreWaitMilliseconds = 10000;

// What a step of the opening came to: done, failed (with the error), or the file's state changed
// and it must be opened again.
enum class Step { Done, Failed, Again };

// A missing database file is made, readable by its owner only (SQLite gives its journals the
// same mode); false with the failure in `state`. Two programs starting at the same moment in a
// new folder both find it missing: the one that does not make it opens the other's.
bool createIfMissing(const QString &path, ConnectionState &state)
{
    if (QFileInfo::exists(path))
        return true;
    if (!mayCreate) {
        state.failure = italian(DatabaseFile::missingText(path));
        return false;
    }
    const QString blocker = Files::writeBlocker(path);
    if (blocker.isEmpty() && (Files::createPrivate(path) || QFileInfo::exists(path)))
        return true;
    state.failure = italian(
        QStringLiteral("Impossibile creare il database %1 (%2): controllare che la cartella "
                       "esista e sia scrivibile, poi riprovare.")
            .arg(QDir::toNativeSeparators(path),
                 blocker.isEmpty() ? QStringLiteral("il file non si può creare") : blocker));
    return false;
}

// Once per run and file, before anything is written: a damaged file is never written.
Step checkFile(QSqlDatabase &db, const QString &path, const QString &fileKey, QSqlError *error)
{
    QSqlQuery pragma(db);
    bool damaged = false;
    if (pragma.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        damaged = !pragma.next() || pragma.value(0).toString() != QLatin1String("ok");
    } else if (primaryCode(pragma.lastError()) == SQLITE_CORRUPT) {
        damaged = true;
    } else {
        *error = pragma.lastError();
        return Step::Failed;
    }
    pragma.finish();
    if (damaged) {
        changeState(fileKey, [](FileState &s) { s.damaged = true; });
        Failures::report(
            italian(damagedText(), QStringLiteral("database disk image is malformed")));
        return Step::Again;
    }
    DatabaseFile::tightenFiles(path);
    return Step::Done;
}

// A file that can be written: its tables brought up to date first (a file that cannot be
// upgraded is left exactly as it was, and opened again read-only), then the write-ahead log.
Step prepareForWriting(QSqlDatabase &db, const QString &path, const ConnectionState &state,
                       const QString &checkedStamp, QSqlError *error)
{
    QSqlQuery pragma(db);
    const auto run = [&pragma, &db, error](const QString &sql) {
        if (!pragma.exec(sql)) {
            *error = firstError(pragma, db);
            return false;
        }
        pragma.finish();
        return true;
    };
    if (!run(QStringLiteral("PRAGMA synchronous=FULL")))
        return Step::Failed;
    const Schema::Outcome schema = Schema::upgrade(db);
    if (schema.newer()) {
        const QString reason = Schema::newerReason(schema.newerVersion);
        changeState(state.fileKey, [&reason](FileState &s) { s.layoutProblem = reason; });
        Failures::report(italian(Schema::newerText(path, schema.newerVersion) +
                                 QStringLiteral(" Il file non è stato modificato: il programma lo "
                                                "apre in sola lettura.")));
        return Step::Again;
    }
    if (!schema.problem.isEmpty()) {
        const QString reason =
            QStringLiteral("le tabelle del file non si possono aggiornare: %1").arg(schema.problem);
        changeState(state.fileKey, [&reason](FileState &s) { s.layoutProblem = reason; });
        Failures::report(italian(
            QStringLiteral("Il database %1 ha tabelle che questa versione del programma non sa "
                           "aggiornare (%2). Il file non è stato modificato: il programma lo apre "
                           "in sola lettura. Rivolgersi all'assistenza.")
                .arg(QDir::toNativeSeparators(path), schema.problem)));
        return Step::Again;
    }
    if (!schema.ok) {
        *error = schema.error.isValid() ? schema.error : firstError(pragma, db);
        return Step::Failed;
    }
    // A file just switched to WAL is read through the log only from the next read on; one read
    // now makes this connection hold the file's shared lock from the start, as every connection
    // that has read does, so that a database in use is seen as in use.
    if (!run(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !run(QStringLiteral("PRAGMA schema_version")))
        return Step::Failed;
    // The invoice list's kept totals against the invoices themselves, once per run and file.
    if (checkedStamp != fileStamp(path))
        DatabaseOpening::checkOnFirstOpening(db);
    return Step::Done;
}

// Opens the file for writing, or for reading only when it cannot be written (damaged, of a
// layout this program cannot write, on a disk or in a folder that refuses writing); false with
// the failure in the state.
bool openFile(QSqlDatabase &db, const QString &path, const FileState &file, ConnectionState &state)
{
    if (file.damaged)
        state.readOnlyReason = QStringLiteral("il file è danneggiato");
    else if (!file.layoutProblem.isEmpty())
        state.readOnlyReason = file.layoutProblem;
    else
        state.readOnlyReason = Files::writeBlocker(path);
    state.readOnly = !state.readOnlyReason.isEmpty();

    db.setDatabaseName(state.readOnly ? DatabaseFile::readingName(path) : path);
    db.setConnectOptions(
        state.readOnly
            ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        state.failure = DatabaseFile::explained(db.lastError(), state.readOnlyReason);
        return false;
    }
    return true;
}

// How long an opening that met another program's lock starts again. SQLite gives up at once,
// without waiting, where waiting could deadlock: two programs starting together in a new folder
// meet so while one makes the tables the other reads.
constexpr int BusyRetryMilliseconds = 5000;

bool isBusy(const QSqlError &error)
{
    const int code = primaryCode(error);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ||
           error.databaseText().contains(QLatin1String("database is locked"));
}

// Opens (or opens again) the connection's database: read-only when the file cannot be
// written, after checking the file once per run, upgrading its tables when it can be written.
ConnectionState openDatabase(QSqlDatabase db, const QDeadlineTimer &retryUntil)
{
    // Reported once the opening is over: the file's lock and the upgrade's transaction are
    // let go first.
    const Failures::Held failuresHeld;
    ConnectionState state;
    if (Engine::isServer(db)) {
        state.open = Engine::open(db, &state.failure, &state.readOnlyReason);
        state.readOnly = !state.readOnlyReason.isEmpty();
        return state;
    }
    db.close();
    const QString path = DatabaseFile::path();
    // Nothing is made beside a database that may not be created, not even the lock file.
    if (!mayCreate && !QFileInfo::exists(path)) {
        state.failure = italian(DatabaseFile::missingText(path));
        return state;
    }
    // Held while the file is opened and first read: a restore under way is waited for, and
    // one that starts later finds this connection holding the file.
    const DatabaseLock restoring = DatabaseLock::forOpening(path, RestoreWaitMilliseconds);
    if (!restoring.held()) {
        state.failure = italian(restoring.error());
        return state;
    }
    if (!createIfMissing(path, state))
        return state;
    state.fileKey = fileKey(path);
    const FileState file = stateOf(state.fileKey);
    if (!openFile(db, path, file, state))
        return state;
    QSqlError error = italian(QStringLiteral("Impossibile preparare il database."));
    Step step = Collation::registerOn(engineOf(db)) ? Step::Done : Step::Failed;
    if (step == Step::Done && file.checkedStamp != fileStamp(path) && !file.damaged)
        step = checkFile(db, path, state.fileKey, &error);
    if (step == Step::Done && !state.readOnly) {
        step = prepareForWriting(db, path, state, file.checkedStamp, &error);
    } else if (step == Step::Done) {
        QSqlQuery pragma(db);
        if (pragma.exec(QStringLiteral("PRAGMA schema_version")))
            pragma.finish();
    }
    if (step == Step::Failed && isBusy(error) && !retryUntil.hasExpired()) {
        db.close();
        QThread::msleep(20);
        return openDatabase(db, retryUntil);
    }
    if (step == Step::Failed) {
        state.failure = DatabaseFile::explained(error, state.readOnlyReason);
        db.close();
        return state;
    }
    if (step == Step::Again)
        return openDatabase(db, retryUntil);
    // The engine's own page cache (2 MB) and no memory-mapped reads, chosen by measurement
    // (bench_lists, 100,000 clients, 150,000 patients, 100,000 invoices; fill + paint, VmRSS
    // with the list filled): as it is, clients 619 ms / 82 MB, patients 136 ms / 95 MB;
    // mmap_size 256 MB, 210 ms / 82 MB and 122 ms / 112 MB; cache_size 16 MB, 275 ms / 89 MB
    // and 112 ms / 76 MB; both, 186 ms / 95 MB and 143 ms / 112 MB. Every list stays within
    // twice the sqlite3 shell as it is, and mapped or cached pages count against the memory a
    // listed register may take.
    changeState(state.fileKey, [stamp = fileStamp(path)](FileState &s) { s.checkedStamp = stamp; });
    state.open = true;
    return state;
}

} // namespace

// What the rest of db/ reads and changes of the states (DatabaseFileState.h).
FileState stateOf(const QString &key)
{
    const std::lock_guard lock(stateMutex);
    return fileStates().value(key);
}

ConnectionState connectionState(const QSqlDriver *driver)
{
    const std::lock_guard lock(stateMutex);
    return connectionStates().value(driver);
}

void forgetConnection(const QSqlDriver *driver)
{
    const std::lock_guard lock(stateMutex);
    connectionStates().remove(driver);
}

void forgetIfLost(const QSqlError &error, const QSqlDriver *driver)
{
    if (!Engine::isServer(driver) || !Engine::connectionLost(error))
        return;
    const std::lock_guard lock(stateMutex);
    connectionStates()[driver].open = false;
}

QString fileKey(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return path;
    return QStringLiteral("%1:%2:%3").arg(path).arg(info.st_dev).arg(info.st_ino);
}

QString fileStamp(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1.%2:%3")
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(info.st_size);
}

QSqlDatabase opened(const Connection &connection)
{
    DatabaseFile::ensureOpen(connection);
    return connection.database();
}

sqlite3 *engineOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

QSqlError readOnlyRefusal(const QString &reason)
{
    return DatabaseFile::explained(
        QSqlError(QString(), QStringLiteral("attempt to write a readonly database"),
                  QSqlError::StatementError, QString::number(SQLITE_READONLY)),
        reason);
}

void noteWrite()
{
    written = true;
}

QString path()
{
    return QDir::current().filePath(QString::fromLatin1(DatabaseFileName));
}

void setCreationAllowed(bool allowed)
{
    mayCreate = allowed;
}

bool creationAllowed()
{
    return mayCreate;
}

QString missingText(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("nessun database in %1 (%2): eseguire il comando nella cartella del "
                          "database dello studio, quella in cui si avvia il programma. Non è "
                          "stato creato nessun file: un database nuovo nasce solo al primo avvio "
                          "del programma, e una copia di sicurezza si rimette al suo posto con "
                          "zampalog --restore FILE.")
        .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName());
}

void tightenFiles(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        Files::tighten(path + suffix);
}

QString readingName(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (Files::canWrite(QFileInfo(absolute).absolutePath()) ||
        QFileInfo::exists(absolute + QStringLiteral("-shm")))
        return absolute;
    return QStringLiteral("file:%1?immutable=1")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")));
}

bool ensureOpen(const Connection &connection)
{
    QSqlDatabase db = connection.database();
    ConnectionState state = connectionState(db.driver());
    // A file found damaged since this connection opened is written no more.
    if (state.open && !state.readOnly && stateOf(state.fileKey).damaged)
        state.open = false;
    if (state.open)
        return true;
    state = openDatabase(db, QDeadlineTimer(BusyRetryMilliseconds));
    setConnectionState(db.driver(), state);
    return state.open;
}

bool isReadOnly(const Connection &connection)
{
    return connectionState(connection.database().driver()).readOnly;
}

QString readOnlyReason(const Connection &connection)
{
    return connectionState(connection.database().driver()).readOnlyReason;
}

QSqlError failure(const Connection &connection)
{
    return connectionState(connection.database().driver()).failure;
}

QSqlError explained(const QSqlError &error, const QString &readOnlyReason)
{
    QString databaseText = error.databaseText();
    if (databaseText.isEmpty())
        databaseText = error.driverText();
    const int code = primaryCode(error);
    // A server's session is read-only only for a database of a later revision: a write refused
    // before it reached the server, or by the server itself (25006).
    if (Engine::isServer() &&
        !(Schema::isNewerReason(readOnlyReason) &&
          (code == SQLITE_READONLY || error.nativeErrorCode() == QLatin1String("25006"))))
        return Engine::explained(error);
    const QString file = QDir::toNativeSeparators(DatabaseFile::path());
    QString text;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED ||
        databaseText.contains(QLatin1String("database is locked"))) {
        text = QStringLiteral("Il database è in uso da un altro programma (o da un'altra copia di "
                              "Zampalog) che non lo ha ancora rilasciato. Attendere qualche "
                              "istante e riprovare.");
    } else if (code == SQLITE_READONLY || databaseText.contains(QLatin1String("readonly")) ||
               Engine::isServer()) {
        const QString reason =
            readOnlyReason.isEmpty() ? QStringLiteral("il file non è scrivibile") : readOnlyReason;
        text = QStringLiteral("Il database è aperto in sola lettura (%1): la modifica non è stata "
                              "salvata.")
                   .arg(reason);
        if (reason.contains(QLatin1String("danneggiato")))
            text += QLatin1Char(' ') + DatabaseOpening::damagedFileAdvice();
        else if (Schema::isNewerReason(reason))
            text += QStringLiteral(" Installare quella versione di Zampalog, o una successiva, poi "
                                   "riaprire il programma.");
        else
            text += QStringLiteral(" Chiedere a chi gestisce il computer di rendere scrivibili il "
                                   "file %1 e la sua cartella, poi riaprire il programma.")
                        .arg(file);
    } else if (code == SQLITE_CORRUPT || databaseText.contains(QLatin1String("malformed"))) {
        changeState(fileKey(DatabaseFile::path()), [](FileState &s) { s.damaged = true; });
        text = damagedText();
    } else if (code == SQLITE_NOTADB) {
        text = QStringLiteral("Il file %1 non è un database di Zampalog, o è illeggibile: il "
                              "programma non vi scrive nulla. %2")
                   .arg(file, DatabaseOpening::damagedFileAdvice());
    } else if (code == SQLITE_CANTOPEN) {
        text = QStringLiteral("Impossibile aprire il database %1: controllare che il file e la sua "
                              "cartella esistano e siano accessibili, poi riprovare.")
                   .arg(file);
    } else if (code == SQLITE_FULL ||
               (code == SQLITE_IOERR && Files::isFull(DatabaseFile::path()))) {
        text = QStringLiteral("Il disco è pieno: la modifica non è stata salvata. Liberare spazio "
                              "e riprovare.");
    } else if (code == SQLITE_IOERR) {
        text = QStringLiteral("Errore di lettura o scrittura sul disco del database %1: la "
                              "modifica non è stata salvata. Controllare il disco e riprovare.")
                   .arg(file);
    } else {
        return error;
    }
    return {error.driverText(),
            text + QStringLiteral("\n\nMessaggio del database: ") + databaseText, error.type(),
            error.nativeErrorCode()};
}

bool hasWrites()
{
    return written;
}

void forgetWrites()
{
    written = false;
}

} // namespace DatabaseFile
