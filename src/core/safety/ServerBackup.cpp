#include "core/safety/ServerBackup.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/ServerSession.h"
#include "core/safety/Backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>
#include <optional>
#include <utility>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ServerBackup {

namespace {

std::function<void(Step)> &stepObserver()
{
    static std::function<void(Step)> observer;
    return observer;
}

void reached(Step step)
{
    if (stepObserver())
        stepObserver()(step);
}

// The newest client program installed, else the one on the PATH.
QString program(const QString &name)
{
    // Without this folder the list is empty, the loop does nothing and the bare name is returned,
    // which QProcess looks up on the PATH.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would rank above "16". A folder whose name is no
    // number counts as 0 and goes to the end.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : std::as_const(versions)) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return name;
}

// Runs a PostgreSQL program on the server in use; the reason in Italian on failure. The program
// is killed when this one dies, whatever kills it: a restore killed half-way must not go on
// without it. `running`, when given, is announced once the program has started.
bool run(const QString &name, const QStringList &arguments, QString *error,
         std::optional<Step> running = std::nullopt)
{
    QString problem;
    const std::optional<Engine::Server> server = Engine::server(&problem);
    if (!server) {
        *error = problem.isEmpty() ? QStringLiteral("nessun server del database è configurato")
                                   : problem;
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), server->host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server->port));
    environment.insert(QStringLiteral("PGUSER"), server->user);
    environment.insert(QStringLiteral("PGDATABASE"), server->database);
    if (!server->password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), server->password);
    QProcess process;
    process.setProcessEnvironment(environment);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the signal was asked for.
        if (::getppid() != parent)
            ::_exit(1);
    });
    process.start(program(name), arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("impossibile avviare %1 (pacchetto postgresql-client)").arg(name);
        return false;
    }
    if (running)
        reached(*running);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 non è riuscito: %2")
                     .arg(name, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// A verified copy at `path`, written under a temporary name beside it until verified.
bool dumpVerified(const QString &path, QString *error, std::optional<Step> running)
{
    const QString part = Files::partBeside(path);
    QFile::remove(part);
    if (!Files::createPrivate(part) ||
        !run(QStringLiteral("pg_dump"),
             {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
              QStringLiteral("--file=") + part},
             error, running) ||
        !run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), part}, error) ||
        !Files::putInPlace(part, path, Files::Existing::Keep)) {
        QFile::remove(part);
        if (error->isEmpty())
            *error = QStringLiteral("impossibile scrivere la copia");
        return false;
    }
    return true;
}

// True when another session holds a table of the database: a desk with a long list open keeps
// its tables until the list is closed. pg_restore would wait for it without a limit (it sets its
// own lock_timeout to none), and every other desk's reads would queue behind the restore.
bool tablesInUse(QString *error)
{
    const Connection connection;
    // pg_locks covers all the databases of the server, hence the filter on the current one. The
    // query's own session is left out because reading the view takes locks itself; any other
    // connection counts, even one of this program.
    Query query(connection,
                QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'relation' AND "
                               "pid <> pg_backend_pid() AND database = (SELECT oid FROM "
                               "pg_database WHERE datname = current_database())"));
    // A failed check answers true, so that restore stops instead of going on without knowing.
    if (!query.exec() || !query.next()) {
        *error = QStringLiteral("impossibile leggere chi usa il database");
        return true;
    }
    if (query.raw().value(0).toLongLong() == 0)
        return false;
    *error = QStringLiteral("il database è in uso da un'altra postazione (una lista aperta o un "
                            "salvataggio in corso): chiudere Zampalog sulle altre postazioni e "
                            "riprovare");
    return true;
}

// A session on the server's maintenance database (postgres, else template1): a database cannot
// be renamed by a session of its own, nor while one is open on it.
class Maintenance
{
public:
    explicit Maintenance(const Engine::Server &server)
    {
        for (const QString &database : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName);
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(server.user);
            db.setPassword(server.password);
            db.setDatabaseName(database);
            db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=zampalog"));
            if (db.open()) {
                m_session = ServerSession::of(db);
                ServerSession::silenceNotices(m_session);
                return;
            }
            m_error = db.lastError().databaseText().trimmed();
            if (m_error.isEmpty())
                m_error = db.lastError().driverText().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(ConnectionName);
        }
    }
    ~Maintenance()
    {
        QSqlDatabase::database(ConnectionName, false).close();
        QSqlDatabase::removeDatabase(ConnectionName);
    }
    Maintenance(const Maintenance &) = delete;
    Maintenance &operator=(const Maintenance &) = delete;

    bool isOpen() const { return m_session != nullptr; }
    QString error() const { return m_error; }
    void keepError(const QString &error) { m_error = error; }

    // A name quoted for the statement's text (names cannot be bound).
    QString name(const QString &name)
    {
        return value(QStringLiteral("SELECT quote_ident(:name)"), {{QStringLiteral(":name"), name}})
            .toString();
    }

    bool exec(const QString &sql, const QList<std::pair<QString, QVariant>> &values = {})
    {
        return answer(sql, values) != nullptr;
    }

    // A yes-or-no answer: false when the statement failed.
    bool yes(const QString &sql, const QList<std::pair<QString, QVariant>> &values = {})
    {
        return value(sql, values).toString() == QLatin1String("t");
    }

    // The first cell of the answer; null when there is none or the statement failed.
    QVariant value(const QString &sql, const QList<std::pair<QString, QVariant>> &values = {})
    {
        const ServerSession::Answer rows = answer(sql, values);
        if (!rows || ServerSession::rowCount(rows.get()) == 0)
            return {};
        return ServerSession::value(rows.get(), 0, 0);
    }

private:
    ServerSession::Answer answer(const QString &sql,
                                 const QList<std::pair<QString, QVariant>> &values)
    {
        QSqlError failure;
        ServerSession::Answer rows =
            ServerSession::run(m_session, ServerSession::numbered(sql, values), &failure);
        if (!rows)
            m_error = failure.databaseText().trimmed();
        return rows;
    }

    inline static const QString ConnectionName = QStringLiteral("zampalog-ripristino");
    pg_conn *m_session = nullptr;
    QString m_error;
};

// The restore's own names beside the database's: identifiers on the server have 63 bytes.
constexpr qsizetype NameBytes = 63;
QString incoming(const QString &database)
{
    return database + QStringLiteral("_ripristino");
}
QString replaced(const QString &database)
{
    return database + QStringLiteral("_sostituito");
}

// One restore of this database at a time, from any desk: the lock goes with the session.
bool onlyRestore(Maintenance &server, const QString &database)
{
    return server.yes(
        QStringLiteral("SELECT pg_try_advisory_lock(hashtext(:key))"),
        {{QStringLiteral(":key"), QStringLiteral("zampalog-ripristino:") + database}});
}

// The user may make the new database and rename this one.
bool allowed(Maintenance &server, const QString &database)
{
    return server.yes(
        QStringLiteral("SELECT r.rolsuper OR (r.rolcreatedb AND d.datdba = r.oid) FROM "
                       "pg_roles r, pg_database d WHERE r.rolname = current_user AND "
                       "d.datname = :database"),
        {{QStringLiteral(":database"), database}});
}

// What an earlier restore, killed, left: a new database half restored, or the one it replaced.
bool removeLeftovers(Maintenance &server, const QString &database)
{
    return server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                           .arg(server.name(incoming(database)))) &&
           server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                           .arg(server.name(replaced(database))));
}

// The new database, empty, with the current one's encoding, order of letters, owner and rights
// of access (the other desks' users keep theirs).
bool createIncoming(Maintenance &server, const QString &database)
{
    const QList<std::pair<QString, QVariant>> named{{QStringLiteral(":database"), database}};
    const QString settings =
        server
            .value(QStringLiteral("SELECT quote_literal(pg_encoding_to_char(encoding)) || ' "
                                  "LC_COLLATE ' || quote_literal(datcollate) || ' LC_CTYPE ' || "
                                  "quote_literal(datctype) || ' OWNER ' || "
                                  "quote_ident(pg_get_userbyid(datdba)) FROM pg_database WHERE "
                                  "datname = :database"),
                   named)
            .toString();
    if (settings.isEmpty())
        return false;
    const QString target = server.name(incoming(database));
    if (!server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING %2")
                         .arg(target, settings)))
        return false;
    const QString grants =
        server
            .value(QStringLiteral("SELECT COALESCE(string_agg(format('GRANT %s ON DATABASE %s TO "
                                  "%s', a.privilege_type, :target::text, CASE WHEN a.grantee = 0 "
                                  "THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) "
                                  "END), '; '), '') FROM pg_database d, aclexplode(d.datacl) a "
                                  "WHERE d.datname = :database AND a.grantee <> d.datdba"),
                   {{QStringLiteral(":target"), target}, {QStringLiteral(":database"), database}})
            .toString();
    const bool ownAcl = !server.yes(QStringLiteral("SELECT datacl IS NULL FROM pg_database WHERE "
                                                   "datname = :database"),
                                    named);
    if (ownAcl && !server.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(target)))
        return false;
    return grants.isEmpty() || server.exec(grants);
}

// The switch in one transaction: the other sessions ended, the current database renamed away,
// the new one given its name. A session that starts meanwhile is refused by the server (the
// database is locked by the rename) or ended at the next attempt. Sessions this user may not
// end (another user's, without the right) make the rename fail once the server has waited for
// them a few seconds.
bool switchOver(Maintenance &server, const QString &database)
{
    const QString current = server.name(database);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!server.exec(QStringLiteral("BEGIN")))
            return false;
        bool done =
            server.exec(QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                       "JOIN pg_roles r ON r.oid = a.usesysid WHERE a.datname IN "
                                       "(:database, :incoming) AND a.pid <> pg_backend_pid() AND "
                                       "a.backend_type = 'client backend' AND ((SELECT rolsuper "
                                       "FROM pg_roles WHERE rolname = current_user) OR (NOT "
                                       "r.rolsuper AND (pg_has_role(r.oid, 'USAGE') OR "
                                       "pg_has_role('pg_signal_backend', 'USAGE'))))"),
                        {{QStringLiteral(":database"), database},
                         {QStringLiteral(":incoming"), incoming(database)}}) &&
            server.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                            .arg(current, server.name(replaced(database)))) &&
            server.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                            .arg(server.name(incoming(database)), current));
        if (done) {
            reached(Step::Switching);
            done = server.exec(QStringLiteral("COMMIT"));
        }
        if (done)
            return true;
        const QString failure = server.error();
        server.exec(QStringLiteral("ROLLBACK"));
        server.exec(QStringLiteral("SELECT pg_sleep(0.2)"));
        server.keepError(failure);
    }
    return false;
}

QString failed(const QString &what, const QString &why = QString())
{
    QString text = QStringLiteral("Ripristino non riuscito: %1. Il database non è stato "
                                  "modificato.")
                       .arg(what);
    if (!why.isEmpty())
        text += QStringLiteral("\nMessaggio del database: ") + why;
    return text;
}

} // namespace

void setStepObserver(std::function<void(Step)> observer)
{
    stepObserver() = std::move(observer);
}

Result make(const QString &folder)
{
    Result result;
    const std::optional<Engine::Server> server = Engine::server(nullptr);
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: impossibile creare la "
                                      "cartella %1.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    Files::removeStaleParts(folder);
    const QString stem =
        QStringLiteral("%1-%2").arg(server ? server->database : QStringLiteral("zampalog"),
                                    Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".dump"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2.dump").arg(stem).arg(n));
    QString error;
    if (!dumpVerified(path, &error, std::nullopt)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: %1.").arg(error);
        return result;
    }
    result.ok = true;
    result.path = path;
    return result;
}

Result restore(const QString &file)
{
    Result result;
    const QString path = QFileInfo(file).absoluteFilePath();
    QString error;
    const std::optional<Engine::Server> server = Engine::server(&error);
    if (!server) {
        result.error = QStringLiteral("Ripristino non riuscito: %1.").arg(error);
        return result;
    }
    if (const QString problem = Files::notAFile(path); !problem.isEmpty()) {
        result.error = QStringLiteral("Ripristino non riuscito: %1.").arg(problem);
        return result;
    }
    const QString database = server->database;
    if (incoming(database).toUtf8().size() > NameBytes) {
        result.error = failed(QStringLiteral("il nome del database %1 è troppo lungo per "
                                             "prepararne accanto uno nuovo (al massimo %2 "
                                             "caratteri)")
                                  .arg(database)
                                  .arg(NameBytes - incoming(QString()).size()));
        return result;
    }
    if (!run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, &error) ||
        tablesInUse(&error)) {
        result.error = failed(error);
        return result;
    }
    Maintenance maintenance(*server);
    if (!maintenance.isOpen()) {
        result.error = failed(QStringLiteral("il server non apre il suo database di servizio "
                                             "(postgres o template1), da cui si fa il cambio"),
                              maintenance.error());
        return result;
    }
    if (!allowed(maintenance, database)) {
        result.error = failed(QStringLiteral("l'utente %1 non può creare database sul server o "
                                             "non è il proprietario del database %2: il "
                                             "ripristino ne prepara uno nuovo accanto e poi lo "
                                             "mette al suo posto")
                                  .arg(server->user, database),
                              maintenance.error());
        return result;
    }
    if (!onlyRestore(maintenance, database)) {
        result.error = failed(QStringLiteral("un altro ripristino di questo database è in corso"),
                              maintenance.error());
        return result;
    }
    if (!removeLeftovers(maintenance, database)) {
        result.error = failed(QStringLiteral("non si può eliminare quanto ha lasciato un "
                                             "ripristino interrotto"),
                              maintenance.error());
        return result;
    }
    reached(Step::Checked);

    const QString folder = Backup::folder();
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: impossibile creare la "
                                      "cartella %1. Ripristino annullato: il database attuale "
                                      "non è stato toccato.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    Files::removeStaleParts(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QString stem = QStringLiteral("%1-%2-ripristino-%3")
                             .arg(database, now.toString(QStringLiteral("yyyy-MM-dd")),
                                  now.toString(QStringLiteral("HHmmss")));
    QString kept = QDir(folder).filePath(stem + QStringLiteral(".dump"));
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QDir(folder).filePath(QStringLiteral("%1-%2.dump").arg(stem).arg(n));
    if (!dumpVerified(kept, &error, Step::Copying)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: %1. Ripristino "
                                      "annullato: il database attuale non è stato toccato.")
                           .arg(error);
        return result;
    }
    result.path = kept;
    reached(Step::Copied);

    // From here a failure drops the new database; the current one was never touched.
    const auto abandon = [&](const QString &message) {
        removeLeftovers(maintenance, database);
        result.error = message;
        return result;
    };
    if (!createIncoming(maintenance, database))
        return abandon(failed(
            QStringLiteral("il server non crea il database nuovo %1").arg(incoming(database)),
            maintenance.error()));
    reached(Step::Created);
    if (!run(QStringLiteral("pg_restore"),
             {QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
              QStringLiteral("--exit-on-error"), QStringLiteral("--dbname=") + incoming(database),
              path},
             &error, Step::Restoring))
        return abandon(failed(error));
    reached(Step::Restored);
    if (tablesInUse(&error))
        return abandon(failed(error));
    if (!switchOver(maintenance, database))
        return abandon(failed(QStringLiteral("il database è in uso da un'altra postazione e la "
                                             "sua sessione non si può chiudere: chiudere "
                                             "Zampalog sulle altre postazioni e riprovare"),
                              maintenance.error()));
    // The restored tables may be an older program's: the next session checks them again.
    Engine::forgetCheckedTables();
    reached(Step::Switched);
    // The replaced database is in the copy kept; a failure here is mended by the next restore.
    maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                         .arg(maintenance.name(replaced(database))));
    result.ok = true;
    return result;
}

} // namespace ServerBackup
