/*
 * Runs a private PostgreSQL server for the tests out of a temporary folder that holds both its
 * data and its socket. start() finds the binaries, creates the data with initdb and hands over to
 * restart(), which launches the server and polls until it accepts connections. Administration goes
 * through runSql(), one psql process for each call, so the server must be up by then. Failures
 * leave their reason in m_problem. ServerDatabase builds on this to point ZAMPALOG_DATABASE at a
 * new database while it lives.
 */
#include "support/PrivateServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Account
{
    // The two ids below count only when this is true.
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Who the server runs as: the "postgres" user when the tests run as root.
Account serverAccount()
{
    Account account;
    if (::geteuid() != 0)
        return account;
    const passwd *user = ::getpwnam("postgres");
    // Root without such a user gets an account that does not switch; start() recognises that pair
    // and gives up.
    if (!user)
        return account;
    account.switchUser = true;
    account.uid = user->pw_uid;
    account.gid = user->pw_gid;
    return account;
}

void prepare(QProcess &process, const Account &account)
{
    // Runs in the child between fork and exec. The account is looked up beforehand and captured by
    // value, so the child makes only plain system calls.
    process.setChildProcessModifier([account] {
        // The order matters: groups can be changed only while still root, so the user id goes
        // last. The death signal is set after that, because Linux clears it when the credentials
        // change.
        if (account.switchUser) {
            ::setgroups(0, nullptr);
            if (::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
                ::_exit(126);
        }
        // The server goes with the test process, even when that one dies.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
    });
}

} // namespace

PrivateServer::PrivateServer() = default;

PrivateServer::~PrivateServer()
{
    stop();
}

QString PrivateServer::binary(const QString &name) const
{
    return QDir(m_bin).filePath(name);
}

bool PrivateServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    prepare(process, serverAccount());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The account switched to may have no access to the test's current folder, but start() has
    // given it this one.
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        m_problem = QStringLiteral("%1 did not run: %2").arg(program, process.errorString());
        process.kill();
        process.waitForFinished();
        return false;
    }
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    // A crashed program has no meaningful exit code, so the exit status is checked as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_problem = QStringLiteral("%1 failed: %2").arg(program, text);
        return false;
    }
    return true;
}

bool PrivateServer::start()
{
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    // The newest server installed.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "15" would come before "9". The loop below keeps the last
    // version that has an executable server: with 15 and 17 present but no postgres in 17, it
    // settles on 15.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (const QString &version : std::as_const(versions)) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo(bin + QStringLiteral("/postgres")).isExecutable())
            m_bin = bin;
    }
    if (m_bin.isEmpty()) {
        m_problem = QStringLiteral("no PostgreSQL server under /usr/lib/postgresql/*/bin "
                                   "(Debian package postgresql)");
        return false;
    }
    const Account account = serverAccount();
    if (::geteuid() == 0 && !account.switchUser) {
        m_problem = QStringLiteral("running as root and no \"postgres\" user to run the server");
        return false;
    }
    // The temporary folder is open to its owner only, and the server's user must create the data
    // and the socket in it.
    if (account.switchUser &&
        ::chown(QFile::encodeName(m_dir.path()).constData(), account.uid, account.gid) != 0) {
        m_problem = QStringLiteral("cannot give the temporary folder to the postgres user");
        return false;
    }
    // Trust lets local connections in without a password, and -U fixes the superuser's name
    // whichever user runs initdb.
    if (!run(binary(QStringLiteral("initdb")),
             {QStringLiteral("-D"), QDir(m_dir.path()).filePath(QStringLiteral("data")),
              QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync")}))
        return false;
    return restart();
}

bool PrivateServer::restart()
{
    if (isRunning())
        return true;
    // Works on the data folder that start() made, so after stop() the server comes back with its
    // databases. The port number only names the socket file here. With fsync off, commits do not
    // wait for the disk, which suits throwaway data.
    prepare(m_server, serverAccount());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setWorkingDirectory(m_dir.path());
    // Only the Unix socket in the private folder: no port is shared with anything else.
    m_server.start(binary(QStringLiteral("postgres")),
                   {QStringLiteral("-D"), QDir(m_dir.path()).filePath(QStringLiteral("data")),
                    QStringLiteral("-k"), m_dir.path(), QStringLiteral("-p"), QString::number(Port),
                    QStringLiteral("-c"), QStringLiteral("listen_addresses="), QStringLiteral("-c"),
                    QStringLiteral("fsync=off"), QStringLiteral("-c"),
                    QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                    QStringLiteral("max_connections=200")});
    if (!m_server.waitForStarted(10000)) {
        m_problem = QStringLiteral("postgres did not start: %1").arg(m_server.errorString());
        return false;
    }
    m_started = true;
    return waitUntilReady();
}

bool PrivateServer::waitUntilReady()
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (!isRunning()) {
            m_problem =
                QStringLiteral("postgres stopped: %1").arg(QString::fromUtf8(m_server.readAll()));
            return false;
        }
        // A started process may still be initialising; pg_isready exits with 0 only once
        // connections are accepted.
        QProcess ready;
        ready.start(binary(QStringLiteral("pg_isready")),
                    {QStringLiteral("-q"), QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"),
                     QString::number(Port)});
        if (ready.waitForFinished(5000) && ready.exitStatus() == QProcess::NormalExit &&
            ready.exitCode() == 0)
            return true;
        QThread::msleep(100);
    }
    m_problem =
        QStringLiteral("postgres did not get ready: %1").arg(QString::fromUtf8(m_server.readAll()));
    return false;
}

bool PrivateServer::stop()
{
    if (!m_started || m_server.state() == QProcess::NotRunning)
        return true;
    // Fast shutdown: open sessions are closed at once.
    ::kill(static_cast<pid_t>(m_server.processId()), SIGINT);
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    return m_server.state() == QProcess::NotRunning;
}

// -X ignores the user's psqlrc, and ON_ERROR_STOP turns an SQL error into a non-zero exit, which
// run() reports as false. It connects to the postgres database, so the test databases can be
// created and dropped from outside.
bool PrivateServer::runSql(const QString &sql)
{
    return run(binary(QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
                QStringLiteral("-p"), QString::number(Port), QStringLiteral("-U"),
                QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                QStringLiteral("-c"), sql});
}

QString PrivateServer::createDatabase(const QString &name)
{
    if (!runSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
        return {};
    return address(name);
}

bool PrivateServer::dropDatabase(const QString &name)
{
    return runSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

// A folder /tmp/ab becomes the host "%2Ftmp%2Fab", which libpq decodes and, seeing the leading
// slash, uses as a socket folder. The "%2" in it would look like a placeholder to arg().
QString PrivateServer::address(const QString &database) const
{
    // The socket folder is written percent-encoded, so no .arg() after it.
    return QStringLiteral("postgresql://postgres@") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())) +
           QStringLiteral(":%1/").arg(Port) + database;
}

bool PrivateServer::requirePassword(const QString &user, const QString &password)
{
    if (!runSql(
            QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD '%2'").arg(user, password)))
        return false;
    QFile rules(QDir(m_dir.path()).filePath(QStringLiteral("data/pg_hba.conf")));
    if (!rules.open(QIODevice::ReadOnly)) {
        m_problem = rules.errorString();
        return false;
    }
    // The existing rules are kept after the new one, so other users, postgres included, still
    // enter without a password.
    const QByteArray others = rules.readAll();
    rules.close();
    // The first line that matches a login decides it.
    if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        rules.write("local all " + user.toUtf8() + " scram-sha-256\n" + others) < 0) {
        m_problem = rules.errorString();
        return false;
    }
    rules.close();
    // The running server applies the changed rules only after a reload.
    return runSql(QStringLiteral("SELECT pg_reload_conf()"));
}

// A database of that name left from before is dropped first, so the new one starts empty. The
// server is held by reference and must outlive this object.
ServerDatabase::ServerDatabase(PrivateServer &server, const QString &name)
    : m_server(server), m_name(name), m_previous(qgetenv("ZAMPALOG_DATABASE")),
      m_wasSet(qEnvironmentVariableIsSet("ZAMPALOG_DATABASE"))
{
    m_server.dropDatabase(name);
    m_address = m_server.createDatabase(name);
    qputenv("ZAMPALOG_DATABASE", m_address.toUtf8());
}

ServerDatabase::~ServerDatabase()
{
    // An unset variable and an empty one read the same through qgetenv, so the flag decides
    // between restoring and removing it.
    if (m_wasSet)
        qputenv("ZAMPALOG_DATABASE", m_previous);
    else
        qunsetenv("ZAMPALOG_DATABASE");
    // Connections still open are closed by the server.
    m_server.dropDatabase(m_name);
}
