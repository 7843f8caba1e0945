#include "core/db/Database.h"

#include "core/DatabaseOpening.h"
#include "core/Files.h"
#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseLock.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/Schema.h"
#include "core/db/ServerSchema.h"
#include "core/db/ServerSession.h"
#include "core/db/ShownText.h"
#include "core/db/Sqlite.h"
#include "core/db/TextRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace {

// Case-insensitive comparison for the whole of Unicode, registered as ZFOLD on every connection.
// Plain ASCII is compared in place; anything else goes through Qt's case folding.
int compareFolded(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *bytesA = static_cast<const unsigned char *>(a);
    const auto *bytesB = static_cast<const unsigned char *>(b);
    const int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i) {
        unsigned char x = bytesA[i];
        unsigned char y = bytesB[i];
        if (x >= 0x80 || y >= 0x80) {
            const QString restA =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesA + i), lengthA - i)
                    .toCaseFolded();
            const QString restB =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesB + i), lengthB - i)
                    .toCaseFolded();
            return restA.compare(restB);
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

sqlite3 *engineOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

void reportEngineError(sqlite3 *sqlite, const QString &readOnlyReason)
{
    Failures::report(DatabaseFile::explained(QSqlError(QString(), Sqlite::errorText(sqlite),
                                                       QSqlError::StatementError,
                                                       QString::number(sqlite3_errcode(sqlite))),
                                             readOnlyReason));
}

bool registerCollation(const QSqlDatabase &db)
{
    sqlite3 *sqlite = engineOf(db);
    return sqlite && sqlite3_create_collation(sqlite, "ZFOLD", SQLITE_UTF8, nullptr,
                                              compareFolded) == SQLITE_OK;
}

// The lowest and highest of the characters whose case folding is that of the given one (the
// given one included), as the column's NOCASE order sees them: plain ASCII letters as small
// letters, everything else by code point, which is also the order of its UTF-8 bytes.
std::pair<char32_t, char32_t> caseFormsSpan(char32_t letter)
{
    static const QHash<char32_t, std::pair<char32_t, char32_t>> spans = [] {
        // Every character with a case (the scripts that have one end below U+20000), grouped
        // by its folded form.
        QHash<char32_t, QList<char32_t>> byFolding;
        for (char32_t c = 0; c < 0x20000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c)
                byFolding[folded].append(c);
        }
        QHash<char32_t, std::pair<char32_t, char32_t>> result;
        for (auto group = byFolding.begin(); group != byFolding.end(); ++group) {
            QList<char32_t> forms = group.value();
            forms.append(group.key());
            for (char32_t &form : forms) {
                if (form >= 'A' && form <= 'Z')
                    form += 'a' - 'A';
            }
            const auto [lowest, highest] = std::minmax_element(forms.cbegin(), forms.cend());
            for (const char32_t form : std::as_const(group.value()))
                result.insert(form, {*lowest, *highest});
            result.insert(group.key(), {*lowest, *highest});
        }
        return result;
    }();
    return spans.value(letter, {letter, letter});
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zampalog-%1").arg(++counter);
}

std::atomic<bool> written{false};

// What this run learnt about a database file, by file (path, device and inode): a file put in
// place of another is checked afresh, and so is one whose main file changed behind the
// program's back (its own writes go to the write-ahead log).
struct FileState
{
    QString checkedStamp;
    bool damaged = false;
    QString layoutProblem;
};

std::mutex stateMutex;
QHash<QString, FileState> &fileStates()
{
    static QHash<QString, FileState> states;
    return states;
}

FileState stateOf(const QString &key)
{
    const std::lock_guard lock(stateMutex);
    return fileStates().value(key);
}

template <typename Change> void changeState(const QString &key, Change change)
{
    const std::lock_guard lock(stateMutex);
    change(fileStates()[key]);
}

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

QHash<const QSqlDriver *, ConnectionState> &connectionStates()
{
    static QHash<const QSqlDriver *, ConnectionState> states;
    return states;
}

ConnectionState connectionState(const QSqlDriver *driver)
{
    const std::lock_guard lock(stateMutex);
    return connectionStates().value(driver);
}

void setConnectionState(const QSqlDriver *driver, const ConnectionState &state)
{
    const std::lock_guard lock(stateMutex);
    connectionStates().insert(driver, state);
}

// A connection to the server that was lost opens again at its next statement.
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

// A statement that would change the file, told by its first word.
bool writes(const QString &sql)
{
    static const QRegularExpression changing(
        QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return changing.match(sql).hasMatch();
}

// A write refused before it reaches a read-only connection, in the words SQLite would use.
QSqlError readOnlyRefusal(const QString &reason)
{
    return DatabaseFile::explained(
        QSqlError(QString(), QStringLiteral("attempt to write a readonly database"),
                  QSqlError::StatementError, QString::number(SQLITE_READONLY)),
        reason);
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

} // namespace

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

namespace {

// How long an opening waits for a restore under way before it is reported.
constexpr int RestoreWaitMilliseconds = 10000;

// What a step of the opening came to: done, failed (with the error), or the file's state changed
// and it must be opened again.
enum class Step { Done, Failed, Again };

// A missing database file is made, readable by its owner only (SQLite gives its journals the
// same mode); false with the failure in `state`.
bool createIfMissing(const QString &path, ConnectionState &state)
{
    if (QFileInfo::exists(path))
        return true;
    const QString blocker = Files::writeBlocker(path);
    if (blocker.isEmpty() && Files::createPrivate(path))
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
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        Files::tighten(path + suffix);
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

// Opens (or opens again) the connection's database: read-only when the file cannot be
// written, after checking the file once per run, upgrading its tables when it can be written.
ConnectionState openDatabase(QSqlDatabase db)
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
    Step step = registerCollation(db) ? Step::Done : Step::Failed;
    if (step == Step::Done && file.checkedStamp != fileStamp(path) && !file.damaged)
        step = checkFile(db, path, state.fileKey, &error);
    if (step == Step::Done && !state.readOnly) {
        step = prepareForWriting(db, path, state, file.checkedStamp, &error);
    } else if (step == Step::Done) {
        QSqlQuery pragma(db);
        if (pragma.exec(QStringLiteral("PRAGMA schema_version")))
            pragma.finish();
    }
    if (step == Step::Failed) {
        state.failure = DatabaseFile::explained(error, state.readOnlyReason);
        db.close();
        return state;
    }
    if (step == Step::Again)
        return openDatabase(db);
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

void closeConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        {
            const std::lock_guard lock(stateMutex);
            connectionStates().remove(db.driver());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Opening the file costs more than a save: a new handle reads the schema again, and its first
// write to the log also syncs the folder (about 4 ms of a 10 ms save). So a connection that is
// let go is kept open for the next Connection of the same thread, as long as another
// Connection of that thread still lives. Kept connections are never shared: two live
// Connections always have two handles, so one screen's transaction is never another's, and the
// program keeps the file open no longer than before (a restore or import still finds it free
// once every screen is closed). A kept handle is taken again only when a fresh open would do no
// more: the same file (path, device and inode: a file put in its place by a restore or an
// import is opened afresh), checked at its present stamp, not found damaged, still writable.
// On a server a session is kept the same way (opening one costs a session and the check of the
// tables): taken again while the address in use is still its own and the server still answers.
// A desk keeps its sessions for the program's life, even with no screen open: nothing on the
// server waits for them (an idle session holds no lock), and a screen's save on a new session
// costs far more than the save itself. A session the server ended is opened again.
class KeptConnections
{
public:
    KeptConnections() = default;
    KeptConnections(const KeptConnections &) = delete;
    KeptConnections &operator=(const KeptConnections &) = delete;
    ~KeptConnections()
    {
        for (const QString &name : std::as_const(m_idle))
            closeConnection(name);
    }

    // The name of a kept connection ready for use, or an empty text.
    QString take()
    {
        ++m_live;
        while (!m_idle.isEmpty()) {
            const QString name = m_idle.takeLast();
            if (reusable(name))
                return name;
            closeConnection(name);
        }
        return {};
    }

    void giveBack(const QString &name)
    {
        --m_live;
        const bool server = Engine::isServer(QSqlDatabase::database(name, false));
        if ((m_live > 0 || server) && m_idle.size() < MaxIdle && idle(name)) {
            m_idle.append(name);
            closeWhenTheProgramEnds();
            return;
        }
        closeConnection(name);
        // The file is left free once no screen holds it (a restore or an import needs it so).
        if (m_live == 0 && !server)
            closeAll();
    }

    void closeAll()
    {
        for (const QString &kept : std::as_const(m_idle))
            closeConnection(kept);
        m_idle.clear();
    }

private:
    // Enough for a screen's save beside the screen's own connection, and a look-up or two.
    static constexpr qsizetype MaxIdle = 2;

    // The main thread's sessions kept with no screen open are closed with the application,
    // while the database drivers are still there.
    static void closeWhenTheProgramEnds();

    // Open for writing, with no transaction and no statement under way.
    static bool idle(const QString &name)
    {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const ConnectionState state = connectionState(db.driver());
        if (Engine::isServer(db)) {
            return state.open && ServerSession::idle(ServerSession::of(db));
        }
        sqlite3 *sqlite = engineOf(db);
        if (!state.open || state.readOnly || !sqlite || !sqlite3_get_autocommit(sqlite))
            return false;
        for (sqlite3_stmt *statement = sqlite3_next_stmt(sqlite, nullptr); statement;
             statement = sqlite3_next_stmt(sqlite, statement)) {
            if (sqlite3_stmt_busy(statement))
                return false;
        }
        return true;
    }

    static bool reusable(const QString &name)
    {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const ConnectionState state = connectionState(db.driver());
        // A kept session on a server is taken again while it is the server, database, user and
        // password in use now and stands idle; opening one costs a new session on the server
        // and the check of its tables. A kept handle on the file is not the database once a
        // server is chosen, nor a kept session once the file is.
        if (Engine::isServer() || Engine::isServer(db)) {
            if (!Engine::isServer() || !Engine::isServer(db) || !idle(name))
                return false;
            const std::optional<Engine::Server> now = Engine::server(nullptr);
            if (!now || db.hostName() != now->host || db.port() != now->port ||
                db.userName() != now->user || db.databaseName() != now->database ||
                db.password() != now->password)
                return false;
            // A session the server ended (a restart, a cable pulled) is not known lost until
            // it is used, and another desk's newer program may have upgraded the database: the
            // revision asked of the server tells both, so the save goes through a fresh session
            // (read-only on a database of a later revision).
            return ServerSchema::isCurrent(ServerSession::of(db));
        }
        const QString path = DatabaseFile::path();
        if (!state.open || state.readOnly || db.databaseName() != path ||
            state.fileKey != fileKey(path))
            return false;
        const FileState file = stateOf(state.fileKey);
        return !file.damaged && file.layoutProblem.isEmpty() &&
               file.checkedStamp == fileStamp(path) && Files::writeBlocker(path).isEmpty();
    }

    QStringList m_idle;
    int m_live = 0;
};

KeptConnections &keptConnections()
{
    thread_local KeptConnections kept;
    return kept;
}

void KeptConnections::closeWhenTheProgramEnds()
{
    static std::once_flag registered;
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        std::call_once(registered, [] { qAddPostRoutine([] { keptConnections().closeAll(); }); });
}

QSqlDatabase opened(const Connection &connection)
{
    DatabaseFile::ensureOpen(connection);
    return connection.database();
}

} // namespace

Connection::Connection()
{
    m_name = keptConnections().take();
    if (!m_name.isEmpty()) {
        m_open = true;
        return;
    }
    m_name = nextConnectionName();
    QSqlDatabase::addDatabase(
        Engine::isServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
    m_open = DatabaseFile::ensureOpen(*this);
    if (!m_open)
        Failures::report(DatabaseFile::failure(*this));
}

Connection::~Connection()
{
    keptConnections().giveBack(m_name);
}

namespace DatabaseFile {

QString path()
{
    return QDir::current().filePath(QString::fromLatin1(DatabaseFileName));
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
    state = openDatabase(db);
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

} // namespace DatabaseFile

Query::Query(const Connection &connection, const QString &sql) : m_query(opened(connection))
{
    if (!connectionState(m_query.driver()).open)
        return;
    m_query.setForwardOnly(true);
    m_prepared =
        m_query.prepare(Engine::isServer(m_query.driver()) ? ServerSchema::statement(sql) : sql);
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        m_query.bindValue(placeholder, Sql::shownText(value.toString()));
    else
        m_query.bindValue(placeholder, value);
    return *this;
}

Query &Query::bindMatch(const QString &placeholder, const QString &value)
{
    for (const auto &[name, bound] :
         Sql::matchValues(placeholder, Sql::shownText(value), Engine::isServer(m_query.driver())))
        m_query.bindValue(name, bound);
    return *this;
}

namespace Sql {

QString shownText(const QString &text)
{
    // A control character, or half of a surrogate pair without its other half (which a file
    // would keep as it is and the server as a question mark).
    const auto hiddenAt = [&text](qsizetype i) {
        const char16_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code))
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        if (QChar::isLowSurrogate(code))
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0x7f;
    };
    qsizetype first = 0;
    while (first < text.size() && !hiddenAt(first))
        ++first;
    if (first == text.size())
        return text;
    QString shown = text.left(first);
    shown.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i)
        if (!hiddenAt(i))
            shown.append(text.at(i));
    return shown;
}

Values matchValues(const QString &placeholder, const QString &value, bool server)
{
    if (server)
        return {{placeholder, value}};
    // The index is searched on the first letter in every case form it has, followed by the
    // plain-ASCII part that comes next (the column's NOCASE order takes care of ASCII case);
    // ZFOLD decides. The range spans the first letter's forms, so a value that starts with an
    // accented letter ("Èva") reads the names that start with È to è, not the whole index.
    qsizetype firstLength = value.isEmpty() ? 0 : 1;
    char32_t first = value.isEmpty() ? 0 : value.at(0).unicode();
    if (value.size() > 1 && value.at(0).isHighSurrogate() && value.at(1).isLowSurrogate()) {
        first = QChar::surrogateToUcs4(value.at(0), value.at(1));
        firstLength = 2;
    }
    qsizetype asciiEnd = firstLength;
    while (asciiEnd < value.size() && value.at(asciiEnd).unicode() < 0x80)
        ++asciiEnd;
    const QString rest = value.mid(firstLength, asciiEnd - firstLength);
    QString low = value.left(firstLength) + rest;
    QString high = low;
    if (QChar::isSurrogate(first)) {
        // Not a character: the whole index, as for an empty value.
        low.clear();
        high.clear();
    } else if (first >= 0x80) {
        const auto [lowest, highest] = caseFormsSpan(first);
        low = QStringView(QChar::fromUcs4(lowest)).toString() + rest;
        high = QStringView(QChar::fromUcs4(highest)).toString() + rest;
    }
    return {{placeholder, value},
            {placeholder + QStringLiteral("_lo"), low},
            {placeholder + QStringLiteral("_hi"),
             high + QStringView(QChar::fromUcs4(0x10FFFF)).toString()}};
}

} // namespace Sql

bool Query::exec()
{
    m_columns.clear();
    const ConnectionState state = connectionState(m_query.driver());
    if (!state.open) {
        Failures::report(state.failure);
        return false;
    }
    if (state.readOnly && writes(m_query.lastQuery())) {
        Failures::report(readOnlyRefusal(state.readOnlyReason));
        return false;
    }
    if (!m_prepared) {
        forgetIfLost(m_query.lastError(), m_query.driver());
        if (m_query.lastError().isValid())
            Failures::report(DatabaseFile::explained(m_query.lastError(), state.readOnlyReason));
        return false;
    }
    if (!m_query.exec()) {
        forgetIfLost(m_query.lastError(), m_query.driver());
        Failures::report(DatabaseFile::explained(m_query.lastError(), state.readOnlyReason));
        return false;
    }
    if (!m_query.isSelect())
        written = true;
    return true;
}

int Query::columnIndex(const QString &column) const
{
    const auto known = m_columns.constFind(column);
    if (known != m_columns.constEnd())
        return *known;
    const int index = static_cast<int>(m_query.record().indexOf(column));
    if (index >= 0)
        m_columns.insert(column, index);
    return index;
}

QVariant Query::value(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? m_query.value(column) : m_query.value(index);
}

QString Query::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

Transaction::Transaction(const Connection &connection) : m_db(opened(connection))
{
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return;
    }
    if (DatabaseFile::isReadOnly(connection)) {
        Failures::report(readOnlyRefusal(DatabaseFile::readOnlyReason(connection)));
        return;
    }
    QSqlQuery begin(m_db);
    if (!begin.exec(Engine::isServer(m_db.driver()) ? QStringLiteral("BEGIN")
                                                    : QStringLiteral("BEGIN IMMEDIATE"))) {
        forgetIfLost(begin.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(begin.lastError()));
        return;
    }
    m_active = true;
    m_failuresHeld.emplace();
}

// The members go after the body: the kept failures are reported after the rollback.
Transaction::~Transaction()
{
    if (m_active)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        forgetIfLost(commit.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(commit.lastError()));
        return false;
    }
    m_active = false;
    written = true;
    m_failuresHeld.reset();
    return true;
}

namespace {

// Runs a fixed statement and hands each row to addRow with the position of every wanted column
// in the result (-1 for a column the result lacks). False after reporting a failure.
template <typename AddRow>
bool eachRow(const Connection &connection, const QString &sql, const QStringList &columns,
             AddRow addRow)
{
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return false;
    }
    sqlite3 *sqlite = engineOf(connection.database());
    if (!sqlite) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return false;
    }
    const Sqlite::Statement statement = Sqlite::prepare(sqlite, sql.toUtf8());
    if (!statement) {
        reportEngineError(sqlite, DatabaseFile::readOnlyReason(connection));
        return false;
    }
    sqlite3_stmt *raw = statement.get();

    // Each wanted column's position in the result; names ignore letter case, as in Query.
    std::vector<int> positions;
    const int available = sqlite3_column_count(raw);
    for (const QString &column : columns) {
        int found = -1;
        for (int i = 0; i < available && found < 0; ++i) {
            if (column.compare(QString::fromUtf8(sqlite3_column_name(raw, i)),
                               Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions.push_back(found);
    }

    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        addRow(raw, positions);
    if (step != SQLITE_DONE) {
        reportEngineError(sqlite, DatabaseFile::readOnlyReason(connection));
        return false;
    }
    return true;
}

// eachRow on a server: the rows read as text straight from the server's answer, without a
// QVariant per cell. The statement goes as it is written for SQLite (ServerSchema::statement).
// The driver reads a statement's rows one by one as they are asked for; one still under way
// (a Query not read to its end) is ended first, as the driver ends it before its next statement.
template <typename AddRow>
bool eachServerRow(const Connection &connection, const QString &sql, const QStringList &columns,
                   AddRow addRow)
{
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return false;
    }
    const QSqlDatabase db = connection.database();
    pg_conn *server = ServerSession::of(db);
    if (!server) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return false;
    }
    if (ServerSession::busy(server))
        QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    QSqlError error;
    const ServerSession::Answer result =
        ServerSession::run(server, ServerSchema::statement(sql), &error);
    if (!result || !ServerSession::hasRows(result.get())) {
        if (result) // a statement that returns no rows is not a list
            error = ServerSession::failure(server, result.get());
        forgetIfLost(error, db.driver());
        Failures::report(Engine::explained(error));
        return false;
    }
    const std::vector<int> positions = ServerSession::positions(result.get(), columns);
    const int count = ServerSession::rowCount(result.get());
    for (int row = 0; row < count; ++row)
        addRow(result.get(), row, positions);
    return true;
}

} // namespace

namespace Sql {

QString matches(const QString &column, const QString &placeholder)
{
    // The server's collation also makes equal what differs only in width, in a ligature or in
    // a character it ignores (a soft hyphen); the file's ZFOLD makes equal only what differs in
    // letter case. The second test, on the text with its letters made small, keeps the server
    // to the same answers; the first still reads the column's index.
    if (Engine::isServer())
        return QStringLiteral("(%1 = %2 AND lower(%1 COLLATE \"und-x-icu\") = lower(CAST(%2 AS "
                              "text) COLLATE \"und-x-icu\"))")
            .arg(column, placeholder);
    return QStringLiteral("(%1 >= %2_lo AND %1 < %2_hi AND %1 = %2 COLLATE ZFOLD)")
        .arg(column, placeholder);
}

bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              std::vector<QStringList> &rows)
{
    if (Engine::isServer(connection.database().driver()))
        return eachServerRow(
            connection, sql, columns,
            [&rows](const pg_result *result, int row, const std::vector<int> &positions) {
                QStringList cells;
                cells.reserve(static_cast<qsizetype>(positions.size()));
                for (const int position : positions) {
                    int length = 0;
                    const char *cell = position < 0
                                           ? nullptr
                                           : ServerSession::text(result, row, position, &length);
                    cells.append(cell ? QString::fromUtf8(cell, length) : QString());
                }
                rows.push_back(std::move(cells));
            });
    return eachRow(
        connection, sql, columns,
        [&rows](sqlite3_stmt *statement, const std::vector<int> &positions) {
            QStringList row;
            row.reserve(static_cast<qsizetype>(positions.size()));
            for (const int position : positions) {
                if (position < 0 || sqlite3_column_type(statement, position) == SQLITE_NULL) {
                    row.append(QString());
                    continue;
                }
                const auto *text =
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, position));
                row.append(QString::fromUtf8(text, sqlite3_column_bytes(statement, position)));
            }
            rows.push_back(std::move(row));
        });
}

bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              TextRows &rows)
{
    if (Engine::isServer(connection.database().driver())) {
        const bool ok = eachServerRow(
            connection, sql, columns,
            [&rows](const pg_result *result, int row, const std::vector<int> &positions) {
                for (const int position : positions) {
                    int length = 0;
                    const char *cell = position < 0
                                           ? nullptr
                                           : ServerSession::text(result, row, position, &length);
                    rows.addCell(cell, length);
                }
                rows.endRow();
            });
        rows.squeeze();
        return ok;
    }
    const bool ok =
        eachRow(connection, sql, columns,
                [&rows](sqlite3_stmt *statement, const std::vector<int> &positions) {
                    for (const int position : positions) {
                        const auto *text = position < 0
                                               ? nullptr
                                               : reinterpret_cast<const char *>(
                                                     sqlite3_column_text(statement, position));
                        rows.addCell(text, text ? sqlite3_column_bytes(statement, position) : 0);
                    }
                    rows.endRow();
                });
    rows.squeeze();
    return ok;
}

qint64 insert(const Connection &connection, const QString &table, const Values &values)
{
    const bool server = Engine::isServer(connection.database().driver());
    QStringList columns;
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i) {
        columns << Engine::quoted(connection, values[i].first);
        placeholders << QStringLiteral(":v%1").arg(i);
    }
    // The server tells a new row's code only when asked for it.
    Query query(connection,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                    .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')),
                         server ? Engine::returningKey(table) : QString()));
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bind(placeholders[i], values[i].second);
    if (!query.exec())
        return -1;
    if (server)
        return query.next() ? query.raw().value(0).toLongLong() : -1;
    return query.lastInsertId();
}

} // namespace Sql

namespace DatabaseFile {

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
    } else if (code == SQLITE_FULL) {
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
