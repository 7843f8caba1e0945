/*
 * Turns a configured address into an open PostgreSQL session whose tables have been checked, and
 * turns database failures into Italian advice. An empty address means no server. Otherwise open()
 * goes through server(), serverAt() and parse() to get a Server, and openSession() connects with
 * it and brings the tables up to date. What a run has already checked or told is kept in
 * process-wide sets, each behind its own mutex and keyed by Server::shown(), so later sessions
 * skip that work. explained() words failures for opening and for statements alike, asking about
 * the login first and about connection, locks and disk after it.
 */
#include "core/db/Engine.h"

#include "core/DatabaseOpening.h"
#include "core/Settings.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Failures.h"
#include "core/db/Schema.h"
#include "core/db/ServerSchema.h"
#include "core/db/ServerSession.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <mutex>

namespace Engine {

namespace {

const QString AddressKey = QStringLiteral("database/indirizzo");
const QString PasswordKey = QStringLiteral("database/password");

// The text goes where QSqlError keeps the database's message, with the driver text and the native
// code left empty. The server's own words, if given, follow after a blank line.
QSqlError italian(const QString &text, const QString &serverText = QString())
{
    return {QString(),
            serverText.isEmpty()
                ? text
                : text + QStringLiteral("\n\nMessaggio del database: ") + serverText,
            QSqlError::ConnectionError};
}

} // namespace

// Leaves the password out, as the result appears in messages. It is also the key of the sets of
// checked servers, so two addresses that differ in user, host, port or database are checked
// separately.
QString Server::shown() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

// The environment variable wins over the settings file. Both are trimmed, so a variable holding
// nothing but spaces counts as unset.
QString address()
{
    const QString fromEnvironment = qEnvironmentVariable(AddressVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return Settings::open()->value(AddressKey).toString().trimmed();
}

// Looks at presence, not at form: an address that parse() refuses still answers true here, and the
// refusal comes when it is opened.
bool isServer()
{
    return !address().isEmpty();
}

namespace {

const QString PasswordInAddress =
    QStringLiteral("l'indirizzo del database contiene una password: toglierla e scriverla nel "
                   "file delle impostazioni o in ~/.pgpass");

// The parts of a postgresql:// address, still percent-encoded.
struct AddressParts
{
    QString userInfo;
    QString host;
    QString port;
    QString path;
    QString query;
};

// Read by hand: a Unix socket folder written in the host ("%2Ftmp%2Fx") is no host to QUrl.
std::optional<AddressParts> split(const QString &address)
{
    QString rest = address;
    // The counts are the lengths of the two prefixes, 13 and 11 characters. The match is
    // case-sensitive, and any other scheme yields nothing.
    if (rest.startsWith(QLatin1String("postgresql://")))
        rest.remove(0, 13);
    else if (rest.startsWith(QLatin1String("postgres://")))
        rest.remove(0, 11);
    else
        return std::nullopt;
    AddressParts parts;
    // The query is cut off first, so that a slash, colon or @ inside it (host=/tmp/x) is not taken
    // for a separator of the address.
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        parts.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    parts.path = slash < 0 ? QString() : rest.mid(slash + 1);
    // The last @ divides user from host, so an unencoded @ before it stays in the user part.
    // Without one, at is -1 and mid(0) takes the whole authority as the host.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    parts.userInfo = at < 0 ? QString() : authority.left(at);
    parts.host = authority.mid(at + 1);
    // A bracketed IPv6 address has colons of its own: "[::1]" ends with a bracket and is left
    // whole, while "[::1]:5433" is cut at its last colon into "[::1]" and "5433".
    const qsizetype colon = parts.host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && !parts.host.endsWith(QLatin1Char(']'))) {
        parts.port = parts.host.mid(colon + 1);
        parts.host.truncate(colon);
    }
    return parts;
}

} // namespace

// The address is split while still encoded and decoded part by part, so %2F, %3A or %40 inside a
// part never acts as a separator. Options in the query replace what the part before it said. The
// password is not filled in here; serverAt() adds it. problem may be null.
std::optional<Server> parse(const QString &address, QString *problem)
{
    const auto refuse = [problem](const QString &why) -> std::optional<Server> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString unreadable =
        QStringLiteral("l'indirizzo del database non si legge: deve avere la forma "
                       "postgresql://utente@server:porta/database");
    std::optional<AddressParts> parts = split(address);
    if (!parts)
        return refuse(unreadable);
    const auto decoded = [](const QString &text) {
        return QUrl::fromPercentEncoding(text.toUtf8());
    };

    Server server;
    // Tested before decoding: a plain colon introduces a password and is refused, while %3A is a
    // character of the user name.
    if (parts->userInfo.contains(QLatin1Char(':')))
        return refuse(PasswordInAddress);
    server.user = decoded(parts->userInfo);
    server.host = decoded(parts->host);
    // The brackets belong to the address syntax, not to the host: "[::1]" becomes "::1".
    if (server.host.startsWith(QLatin1Char('[')) && server.host.endsWith(QLatin1Char(']')))
        server.host = server.host.mid(1, server.host.size() - 2);
    // split() cut at the last plain @, so one found here can come only from %40, as in
    // desk@srv%40x.
    if (server.host.contains(QLatin1Char('@')))
        return refuse(unreadable);
    const QUrlQuery options(parts->query);
    if (options.hasQueryItem(QStringLiteral("host")))
        server.host = options.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (options.hasQueryItem(QStringLiteral("user")))
        server.user = options.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    // Put back among the parts rather than into server.port, so that it passes the same range
    // check below as a port written after the host.
    if (options.hasQueryItem(QStringLiteral("port")))
        parts->port = options.queryItemValue(QStringLiteral("port"));
    if (options.hasQueryItem(QStringLiteral("password")))
        return refuse(PasswordInAddress);
    // An empty port, also the one left by "srv:", keeps Server's default. "5433" passes; "0",
    // "70000" and "abc" are refused.
    if (!parts->port.isEmpty()) {
        bool ok = false;
        server.port = parts->port.toInt(&ok);
        if (!ok || server.port <= 0 || server.port > 65535)
            return refuse(QStringLiteral("la porta dell'indirizzo del database non è valida"));
    }
    server.database = decoded(parts->path);
    if (server.host.isEmpty())
        server.host = QStringLiteral("/var/run/postgresql");
    if (server.database.isEmpty() || server.database.contains(QLatin1Char('/')))
        return refuse(QStringLiteral("l'indirizzo del database non nomina il database: deve avere "
                                     "la forma postgresql://utente@server:porta/database"));
    return server;
}

// Nothing returned with problem untouched means that no address is set; open() tells this from a
// bad address by the empty text.
std::optional<Server> server(QString *problem)
{
    const QString text = address();
    if (text.isEmpty())
        return std::nullopt;
    return serverAt(text, problem);
}

// The password comes from the settings file even when the address came from elsewhere. A file that
// others can read is refused only if it holds a password. With none there, the field stays as
// parse() left it and libpq can look in ~/.pgpass.
std::optional<Server> serverAt(const QString &text, QString *problem)
{
    std::optional<Server> found = parse(text, problem);
    if (!found)
        return std::nullopt;
    const auto settings = Settings::open();
    const QString password = settings->value(PasswordKey).toString();
    if (!password.isEmpty()) {
        if (Settings::othersCanRead(*settings)) {
            if (problem)
                *problem = QStringLiteral("il file delle impostazioni %1 contiene la password del "
                                          "database ma è leggibile da altri utenti: renderlo "
                                          "privato (chmod 600) e riaprire il programma")
                               .arg(settings->fileName());
            return std::nullopt;
        }
        found->password = password;
    }
    return found;
}

namespace {

// The servers whose tables this run has checked (Schema::upgrade reads the catalogue: tables,
// indexes, columns, triggers, collations, version), by server, user and database.
std::mutex checkedTablesMutex;
// The caller must hold checkedTablesMutex, as the reference gives direct access to the shared set.
QSet<QString> &checkedTables()
{
    static QSet<QString> servers;
    return servers;
}

bool tablesChecked(const QString &where)
{
    const std::lock_guard lock(checkedTablesMutex);
    return checkedTables().contains(where);
}

// openSession() calls this with true once its full check has succeeded; false takes a single
// server out of the set.
void setTablesChecked(const QString &where, bool checked)
{
    const std::lock_guard lock(checkedTablesMutex);
    if (checked)
        checkedTables().insert(where);
    else
        checkedTables().remove(where);
}

// Opens the session; its tables are checked (and upgraded) unless `known`, in which case the
// revision alone is read: a database created again under the same name, or given back an older
// copy, is checked in full. A database of a later revision is opened read-only, with the reason
// in readOnlyReason, or refused when readOnlyReason is null.
bool openSession(QSqlDatabase &db, const Server &server, QSqlError *failure, bool known,
                 QString *readOnlyReason);

} // namespace

// Always makes the full check, whatever this run has seen. The null reason makes a database of a
// later revision a failure instead of a read-only session.
bool openServer(QSqlDatabase &db, const Server &server, QSqlError *failure)
{
    return openSession(db, server, failure, false, nullptr);
}

// The next open() of each server makes the full check again. The sets local to openNewer() and
// openSession() are not emptied, so the notice of a later revision and the check of the totals are
// not repeated for servers already in them.
void forgetCheckedTables()
{
    const std::lock_guard lock(checkedTablesMutex);
    checkedTables().clear();
}

namespace {

// A database of a later revision, told once per run and server: its sessions are read-only (the
// server itself refuses their writes), and nothing of it is checked or written.
bool openNewer(QSqlDatabase &db, const QString &where, const QString &newerVersion,
               QSqlError *failure, QString *readOnlyReason)
{
    const QString text = Schema::newerText(where, newerVersion);
    if (!readOnlyReason) {
        *failure = italian(text + QStringLiteral(" Il database non è stato modificato."));
        db.close();
        return false;
    }
    // The setting covers the following transactions of this session alone, so each new session
    // needs it again. If it fails the session is closed, or it would stay open and writable on
    // tables this program does not know.
    QSqlQuery readOnly(db);
    if (!readOnly.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
        *failure = explained(readOnly.lastError(), where);
        db.close();
        return false;
    }
    *readOnlyReason = Schema::newerReason(newerVersion);
    // Looking and inserting under one lock lets a single thread be the first for a server. The
    // lock ends with the block, so the report below runs without it.
    static std::mutex toldMutex;
    static QSet<QString> told;
    bool first = false;
    {
        const std::lock_guard lock(toldMutex);
        first = !told.contains(where);
        told.insert(where);
    }
    if (first)
        Failures::report(italian(text + QStringLiteral(" Il database non è stato modificato: il "
                                                       "programma lo apre in sola lettura.")));
    // Returns without setTablesChecked(), so a server first met at a later revision is examined
    // again at its next opening and that session is made read-only too.
    return true;
}

bool openSession(QSqlDatabase &db, const Server &server, QSqlError *failure, bool known,
                 QString *readOnlyReason)
{
    // Host, user and options take effect at open(), so a session still open is closed before they
    // change.
    db.close();
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(server.database);
    // The timeout is in seconds: a server that does not answer fails the opening instead of
    // holding the caller for the system's own, longer limit.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=zampalog"));
    const QString where = server.shown();
    if (!db.open()) {
        *failure = explained(db.lastError(), where);
        return false;
    }
    ServerSession::silenceNotices(ServerSession::of(db));
    // Having been checked earlier in the run is not enough: the revision in the database must
    // still be the current one, or the full path below is taken.
    if (known && ServerSchema::isCurrent(db))
        return true;
    const Schema::Outcome schema = Schema::upgrade(db);
    if (schema.newer())
        return openNewer(db, where, schema.newerVersion, failure, readOnlyReason);
    // An empty problem means that a statement failed, and its error is explained; otherwise the
    // tables have a form that the upgrade does not handle, and problem names it. Both close the
    // session.
    if (!schema.ok) {
        *failure = schema.problem.isEmpty()
                       ? explained(schema.error, where)
                       : italian(QStringLiteral("Il database %1 ha tabelle che questa versione del "
                                                "programma non sa aggiornare (%2). Il database non "
                                                "è stato modificato. Rivolgersi all'assistenza.")
                                     .arg(where, schema.problem));
        db.close();
        return false;
    }
    // The invoice list's kept totals against the invoices themselves, once per run and server.
    static std::mutex checkedMutex;
    // Kept apart from checkedTables() so that forgetCheckedTables() does not bring this check
    // back. The server is entered before the check runs, so another thread opening it meanwhile
    // goes on without waiting.
    static QSet<QString> checked;
    bool first = false;
    {
        const std::lock_guard lock(checkedMutex);
        if (!checked.contains(where)) {
            checked.insert(where);
            first = true;
        }
    }
    if (first)
        DatabaseOpening::checkOnFirstOpening(db);
    // Reached only after the upgrade succeeded; an opening that failed earlier leaves no mark and
    // the next one checks in full.
    setTablesChecked(where, true);
    return true;
}

} // namespace

// Goes by the driver's own type, for callers that hold no QSqlDatabase; null answers false.
bool isServer(const QSqlDriver *driver)
{
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL;
}

// The driver's name is set when the connection is added, so this also answers for one that is not
// open.
bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// failure and readOnlyReason must not be null. The reason is cleared first, so one left by an
// earlier opening does not outlive it; if it is filled on success, the database is of a later
// revision and the session refuses writes.
bool open(QSqlDatabase &db, QSqlError *failure, QString *readOnlyReason)
{
    readOnlyReason->clear();
    QString problem;
    const std::optional<Server> named = server(&problem);
    if (!named) {
        *failure =
            italian(QStringLiteral("Impossibile usare il database: %1.")
                        .arg(problem.isEmpty() ? QStringLiteral("manca l'indirizzo") : problem));
        return false;
    }
    // The tables are checked once per run and server: a session opened again (the first one
    // lost, a second screen's) finds them as the first one left them.
    return openSession(db, *named, failure, tablesChecked(named->shown()), readOnlyReason);
}

// PostgreSQL compares quoted names exactly, so there the name is folded first; SQLite ignores case
// and gets it as written. A quote inside is doubled: a"b becomes "a""b".
QString quoted(const Connection &connection, const QString &name)
{
    const QString kept = isServer(connection.database()) ? ServerSchema::folded(name) : name;
    return QLatin1Char('"') + QString(kept).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Reports the failure itself, so a caller that gets false need not report it again.
bool execute(const Connection &connection, const QString &sql)
{
    QSqlQuery query(connection.database());
    if (query.exec(sql))
        return true;
    Failures::report(explained(query.lastError()));
    return false;
}

// Begins with a space, to be appended directly to an INSERT. The table is looked up ignoring case,
// and one that is not declared gives an empty string, which leaves the statement as it was.
QString returningKey(const QString &table)
{
    for (const Schema::Table &declared : Schema::declaredTables())
        if (declared.name.compare(table, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" RETURNING ") + ServerSchema::keyColumn(declared);
    return {};
}

bool connectionLost(const QSqlError &error)
{
    if (!error.isValid())
        return false;
    // In SQLSTATE, class 08 is connection exceptions and 57P covers a server shutting down or not
    // accepting connections.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    // When the link itself breaks, libpq has no answer from the server and so no code, and the
    // words are all there is. Either text may carry them, so both are searched.
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    static const std::array<const char *, 8> signs = {
        "server closed the connection",
        "no connection to the server",
        "terminating connection",
        "could not receive data",
        "could not send data",
        "connection to server",
        "Unable to connect",
        "SSL SYSCALL",
    };
    for (const char *sign : signs)
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {

// What to do when the server refuses the login or does not know the database; empty for any
// other failure.
QString loginAdvice(const QSqlError &error, const QString &serverText, const QString &server)
{
    const QString code = error.nativeErrorCode();
    static const QRegularExpression unknownRole(
        QStringLiteral(R"re(role "([^"]*)" does not exist)re"));
    // Comes first because this message also contains "does not exist", which the last case would
    // take for a missing database.
    const QRegularExpressionMatch role = unknownRole.match(serverText);
    if (role.hasMatch()) {
        return QStringLiteral("Il server del database %1 non conosce l'utente %2: correggere "
                              "l'utente nell'indirizzo o crearlo sul server (createuser), poi "
                              "riprovare.")
            .arg(server, role.captured(1));
    }
    // These are libpq's words when the server asks for a password and there is none to send, so
    // the advice is to write one, not to correct it.
    if (serverText.contains(QLatin1String("no password supplied"))) {
        return QStringLiteral("Il server del database %1 chiede una password, che non è stata "
                              "data: scriverla nel file delle impostazioni o in ~/.pgpass, poi "
                              "riprovare.")
            .arg(server);
    }
    if (code == QLatin1String("28P01") || code == QLatin1String("28000") ||
        serverText.contains(QLatin1String("password authentication failed"))) {
        // The server answers alike for an unknown user and a wrong password, so that a
        // stranger cannot learn which users exist: both are named.
        static const QRegularExpression refusedUser(
            QStringLiteral(R"re(authentication failed for user "([^"]*)")re"));
        // The user is named if the message gives it; otherwise the second argument is empty and
        // the sentence reads on without it.
        const QRegularExpressionMatch user = refusedUser.match(serverText);
        return QStringLiteral("Il server del database %1 non accetta l'utente o la password%2: "
                              "o l'utente non esiste sul server o la password è sbagliata (il "
                              "server non dice quale dei due). Controllare l'utente "
                              "nell'indirizzo e la password nel file delle impostazioni o in "
                              "~/.pgpass, poi riprovare.")
            .arg(server, user.hasMatch() ? QStringLiteral(" (utente %1)").arg(user.captured(1))
                                         : QString());
    }
    // Without the code, the words count only for a connection error: a statement on a missing
    // table also says "does not exist", and must not be told as a missing database.
    if (code == QLatin1String("3D000") || (error.type() == QSqlError::ConnectionError &&
                                           serverText.contains(QLatin1String("does not exist")))) {
        return QStringLiteral("Il database %1 non esiste sul server: crearlo (createdb) o "
                              "correggere l'indirizzo, poi riprovare.")
            .arg(server);
    }
    return {};
}

// What to do when the connection is lost, the data is held by another desk or the server's
// disk is full; empty for any other failure.
QString troubleAdvice(const QSqlError &error, const QString &server)
{
    // A refused login is a ConnectionError as well, so explained() must ask loginAdvice() before
    // this function, or a wrong password would be told as a network fault.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
        error.type() == QSqlError::ConnectionError || connectionLost(error)) {
        return QStringLiteral("Connessione al server del database persa o impossibile (%1): la "
                              "modifica non è stata salvata e i dati scritti sullo schermo sono "
                              "rimasti. Controllare la rete e il server, poi riprovare: il "
                              "programma si ricollega da solo.")
            .arg(server);
    }
    // Serialization failure, deadlock and lock not available: all three can pass once the other
    // transaction ends, hence the advice to wait and retry.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") ||
        code == QLatin1String("55P03")) {
        return QStringLiteral("Il database è in uso da un'altra postazione che non lo ha ancora "
                              "rilasciato: la modifica non è stata salvata. Attendere qualche "
                              "istante e riprovare.");
    }
    if (code == QLatin1String("53100")) {
        return QStringLiteral("Il disco del server del database è pieno: la modifica non è "
                              "stata salvata. Liberare spazio sul server e riprovare.");
    }
    return {};
}

// The server's own words as SQLite gives them: the message alone, without the severity before
// it, the context lines and the code after it.
QSqlError inServerWords(const QSqlError &error)
{
    // Takes the first line and strips both ends: "ERROR:  value too long (22001)" becomes "value
    // too long". If nothing is left the error is returned untouched, so a failure never ends up
    // without text.
    QString message = error.databaseText().section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression code(QStringLiteral("\\s*\\(\\w{5}\\)$"));
    message.remove(severity).remove(code);
    if (message.isEmpty())
        return error;
    return {error.driverText(), message, error.type(), error.nativeErrorCode()};
}

} // namespace

// An empty where is filled from the configured address. The advice goes before the server's text,
// while type and native code are carried over, so connectionLost() can still recognise an error
// that was already explained. A failure with no advice keeps the server's message alone.
QSqlError explained(const QSqlError &error, const QString &where)
{
    QString serverText = error.databaseText();
    if (serverText.isEmpty())
        serverText = error.driverText();
    QString server = where;
    if (server.isEmpty()) {
        const std::optional<Server> named = parse(address());
        server = named ? named->shown() : address();
    }
    QString text = loginAdvice(error, serverText, server);
    if (text.isEmpty())
        text = troubleAdvice(error, server);
    if (text.isEmpty())
        return inServerWords(error);
    return {error.driverText(), text + QStringLiteral("\n\nMessaggio del database: ") + serverText,
            error.type(), error.nativeErrorCode()};
}

} // namespace Engine
