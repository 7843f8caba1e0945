/*
 * Backs up and restores a PostgreSQL database by running pg_dump and pg_restore as child
 * processes. Both public functions hand their commands to run, which looks up the server on each
 * call, passes its details in the environment and turns a failed start or a bad exit into an error
 * text. A backup grows under a .part name and gets its final name after it has been read back. A
 * restore first reads the copy's contents and checks that no other session holds a table, and only
 * then replaces anything. The steps are chained with ||, so the first failure skips the rest.
 */
#include "core/safety/ServerBackup.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace ServerBackup {

namespace {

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

// Runs a PostgreSQL program on the server in use; the reason in Italian on failure.
bool run(const QString &name, const QStringList &arguments, QString *error)
{
    QString problem;
    const std::optional<Engine::Server> server = Engine::server(&problem);
    // No server and no reason means that none is configured; otherwise the reason is passed on as
    // given.
    if (!server) {
        *error = problem.isEmpty() ? QStringLiteral("nessun server del database è configurato")
                                   : problem;
        return false;
    }
    // Starting from the system's environment keeps PATH and the locale for the child; the
    // variables below are added or replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), server->host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server->port));
    environment.insert(QStringLiteral("PGUSER"), server->user);
    environment.insert(QStringLiteral("PGDATABASE"), server->database);
    // With no password set here, the PostgreSQL client library can still find one its own way,
    // such as in its password file.
    if (!server->password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), server->password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program(name), arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("impossibile avviare %1 (pacchetto postgresql-client)").arg(name);
        return false;
    }
    // The ten seconds above limit the start alone. The work itself has no limit, as a large
    // database can take long, and the calling thread waits for it.
    process.waitForFinished(-1);
    // After a crash the exit code means nothing, so the way the program ended is tested as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 non è riuscito: %2")
                     .arg(name, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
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

} // namespace

Result make(const QString &folder)
{
    Result result;
    // The reason is not asked for: the name only serves the file name, and run reports a missing
    // server itself.
    const std::optional<Engine::Server> server = Engine::server(nullptr);
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("Copia di sicurezza non riuscita: impossibile creare la "
                                      "cartella %1.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const QString stem =
        QStringLiteral("%1-%2").arg(server ? server->database : QStringLiteral("zampalog"),
                                    Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".dump"));
    // A second copy on the same day becomes <stem>-2.dump and a third <stem>-3.dump, so earlier
    // copies are kept.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2.dump").arg(stem).arg(n));
    const QString part = path + QStringLiteral(".part");
    QString error;
    // The file is created before pg_dump starts, so pg_dump fills an existing file instead of
    // making one with default permissions.
    if (!Files::createPrivate(part) ||
        !run(QStringLiteral("pg_dump"),
             {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
              QStringLiteral("--file=") + part},
             &error) ||
        !run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), part}, &error) ||
        !Files::putInPlace(part, path, Files::Existing::Keep)) {
        // Whichever step failed, no partial copy stays in the folder.
        QFile::remove(part);
        // run fills error whenever it fails, so an empty one means that a Files step failed.
        result.error =
            QStringLiteral("Copia di sicurezza non riuscita: %1.")
                .arg(error.isEmpty() ? QStringLiteral("impossibile scrivere la copia") : error);
        return result;
    }
    result.ok = true;
    result.path = path;
    return result;
}

Result restore(const QString &file)
{
    Result result;
    // An absolute path begins with a slash, so a file name starting with a dash cannot be taken
    // for an option by pg_restore.
    const QString path = QFileInfo(file).absoluteFilePath();
    QString error;
    const std::optional<Engine::Server> server = Engine::server(&error);
    if (!server) {
        result.error = QStringLiteral("Ripristino non riuscito: %1.").arg(error);
        return result;
    }
    if (!QFileInfo(path).isFile()) {
        result.error = QStringLiteral("Ripristino non riuscito: il file %1 non esiste.")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    // The first two steps only read and the third is one transaction, which is why the message
    // below can say that nothing was changed. --if-exists keeps the DROP of an absent table from
    // ending the run under --exit-on-error. --dbname is needed although PGDATABASE is set:
    // pg_restore connects to a database only when it is given.
    if (!run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, &error) ||
        tablesInUse(&error) ||
        !run(QStringLiteral("pg_restore"),
             {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
              QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
              QStringLiteral("--exit-on-error"), QStringLiteral("--dbname=") + server->database,
              path},
             &error)) {
        result.error = QStringLiteral("Ripristino non riuscito: %1. Il database non è stato "
                                      "modificato.")
                           .arg(error);
        return result;
    }
    // The restored tables may be an older program's: the next session checks them again.
    Engine::forgetCheckedTables();
    result.ok = true;
    result.path = path;
    return result;
}

} // namespace ServerBackup
