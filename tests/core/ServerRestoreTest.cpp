#include "cli/CommandLine.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/safety/ServerBackup.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <csignal>
#include <sys/stat.h>

namespace {

constexpr auto StopVariable = "ZAMPALOG_RESTORE_STOP";
constexpr auto FileVariable = "ZAMPALOG_RESTORE_FILE";
// Written in the working folder once the restore has reached the step it stops at; before a
// tool that the test makes wait, the worker says it is ready and the test that it holds.
constexpr auto ReachedName = "passo-raggiunto";
constexpr auto ReadyName = "pronto";
constexpr auto HeldName = "bloccato";

void touch(const QString &name)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.close();
}

const QMap<QString, ServerBackup::Step> &steps()
{
    static const QMap<QString, ServerBackup::Step> names{
        {"checked", ServerBackup::Step::Checked},     {"copying", ServerBackup::Step::Copying},
        {"copied", ServerBackup::Step::Copied},       {"created", ServerBackup::Step::Created},
        {"restoring", ServerBackup::Step::Restoring}, {"restored", ServerBackup::Step::Restored},
        {"switching", ServerBackup::Step::Switching}, {"switched", ServerBackup::Step::Switched}};
    return names;
}

// A session of the test's own on a database of the server, outside the program's connections;
// closed and removed when it goes.
class Session
{
public:
    Session(const QString &address, QString name) : m_name(std::move(name))
    {
        const std::optional<Engine::Server> server = Engine::parse(address);
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", m_name);
        db.setHostName(server->host);
        db.setPort(server->port);
        db.setUserName(server->user);
        db.setDatabaseName(server->database);
        db.open();
    }
    ~Session()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }

private:
    QString m_name;
};

// The address of another database of the same server.
QString beside(const QString &address, const QString &database)
{
    return address.left(address.lastIndexOf('/') + 1) + database;
}

// The processes whose command line holds `text`, other than this one.
QList<qint64> processesWith(const QString &text)
{
    QList<qint64> found;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile file("/proc/" + entry + "/cmdline");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll().replace('\0', ' ');
        if (line.contains(text.toUtf8()))
            found << pid;
    }
    return found;
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The clients' surnames in order, on either engine.
QString surnames()
{
    QStringList names;
    for (const QVariantMap &row : TestDb::rows("SELECT cognome FROM Anagrafica ORDER BY cognome"))
        names << row.value("cognome").toString();
    return names.join(',');
}

int databasesNamed(const QString &name)
{
    return TestDb::scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {name}).toInt();
}

// The restore refused for that reason, saying that the database was left as it was.
bool refusedUnchanged(const ServerBackup::Result &result, const QString &reason)
{
    return !result.ok && result.error.contains(reason) &&
           result.error.contains("Il database non è stato modificato");
}

// A user of the server made afresh, who may read and write every table of the database.
void deskUser(const QString &name, const QString &options)
{
    TestDb::exec("DROP ROLE IF EXISTS " + name);
    TestDb::exec("CREATE ROLE " + name + ' ' + options);
    TestDb::exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO " + name);
    TestDb::exec("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO " + name);
}

// The same database of the server, reached as another user.
QString asUser(const QString &address, const QString &user)
{
    QString other = address;
    return other.replace("postgresql://postgres@", "postgresql://" + user + '@');
}

} // namespace

// A restore of ServerRestoreTest run in a process of its own, which stops for good at the step
// that ZAMPALOG_RESTORE_STOP names, for the test to kill it there. Before pg_dump and pg_restore
// it waits for the test to hold what they need ("pronto", then "bloccato" in the working
// folder), so that each is still running when the process is killed, and would stay so.
class RestoreWorker : public QObject
{
    Q_OBJECT

private slots:
    void restoreAndStop()
    {
        const QString stop = qEnvironmentVariable(StopVariable);
        QVERIFY(steps().contains(stop));
        const ServerBackup::Step at = steps().value(stop);
        ServerBackup::setStepObserver([at](ServerBackup::Step step) {
            const bool beforeTool =
                (step == ServerBackup::Step::Checked && at == ServerBackup::Step::Copying) ||
                (step == ServerBackup::Step::Created && at == ServerBackup::Step::Restoring);
            if (beforeTool) {
                touch(ReadyName);
                waitUntil([] { return QFile::exists(HeldName); }, 60000);
            }
            if (step != at)
                return;
            touch(ReachedName);
            QThread::sleep(120);
        });
        CommandLine::run({"zampalog", "--restore", qEnvironmentVariable(FileVariable)});
        QFAIL("the restore went past the step it was to stop at");
    }
};

// zampalog --restore on a server: a verified copy first, the copy restored beside the database,
// the switch in one step; killed at any step, the database is whole and in use.
class ServerRestoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    void restoreKeepsACopyOfWhatItReplaces()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        const QString copy = copyThenChanged(folder);
        QVERIFY(!copy.isEmpty());

        // A desk's idle session is ended; the desk opens another on the restored database.
        Session desk(database.address(), "postazione");
        QVERIFY(desk.exec("SELECT 1"));
        const ServerBackup::Result restored = ServerBackup::restore(copy);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(surnames(), QString("Verdi"));
        QVERIFY(!desk.exec("SELECT 1"));
        QCOMPARE(databasesNamed("clinica_ripristino") + databasesNamed("clinica_sostituito"), 0);

        // The copy of what was replaced is in the copies' folder, named as the file's are.
        const QFileInfo kept(restored.path);
        QCOMPARE(kept.absolutePath(), folder.filePath("backup"));
        QVERIFY2(
            QRegularExpression("^clinica-\\d{4}-\\d{2}-\\d{2}-ripristino-\\d{6}(-\\d+)?\\.dump$")
                .match(kept.fileName())
                .hasMatch(),
            qPrintable(kept.fileName()));
        QCOMPARE(kept.permissions() & 0x0077, QFile::Permissions());
        QVERIFY2(ServerBackup::restore(restored.path).ok, "the kept copy restored");
        QCOMPARE(surnames(), QString("Rossi"));
    }

    // Killed at each step, the database is whole: the one it had before the switch, the
    // restored one after it. pg_dump and pg_restore die with the program. The next restore
    // removes what the killed one left and goes through.
    void killedAtEachStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("after");
        QTest::newRow("before") << "checked"
                                << ""
                                << ""
                                << "Rossi";
        QTest::newRow("during the copy") << "copying"
                                         << "pg_dump"
                                         << ""
                                         << "Rossi";
        QTest::newRow("copy made") << "copied"
                                   << ""
                                   << ""
                                   << "Rossi";
        QTest::newRow("new database made") << "created"
                                           << ""
                                           << "clinica_ripristino"
                                           << "Rossi";
        QTest::newRow("during pg_restore") << "restoring"
                                           << "pg_restore"
                                           << "clinica_ripristino"
                                           << "Rossi";
        QTest::newRow("just before the switch") << "restored"
                                                << ""
                                                << "clinica_ripristino"
                                                << "Rossi";
        QTest::newRow("during the switch") << "switching"
                                           << ""
                                           << "clinica_ripristino"
                                           << "Rossi";
        QTest::newRow("just after the switch") << "switched"
                                               << ""
                                               << "clinica_sostituito"
                                               << "Verdi";
    }
    void killedAtEachStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, tool);
        QFETCH(QString, left);
        QFETCH(QString, after);
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        const QString copy = copyThenChanged(folder);
        QVERIFY(!copy.isEmpty());

        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(StopVariable, step);
        environment.insert(FileVariable, copy);
        worker.setProcessEnvironment(environment);
        worker.setWorkingDirectory(folder.path());
        worker.setProcessChannelMode(QProcess::MergedChannels);
        worker.start(QCoreApplication::applicationFilePath(), {"RestoreWorker", "restoreAndStop"});
        QVERIFY(worker.waitForStarted());
        const auto arrived = [&](const QString &name) {
            return waitUntil(
                       [&] {
                           return QFile::exists(folder.filePath(name)) ||
                                  worker.state() != QProcess::Running;
                       },
                       60000) &&
                   worker.state() == QProcess::Running;
        };
        const auto stopWorker = [&] {
            worker.kill();
            worker.waitForFinished();
            return "the restore did not stop at its step: " +
                   QString::fromLocal8Bit(worker.readAll());
        };
        // What the tool needs, held by the test until the program has been killed: a tool that
        // outlived it would still be waiting.
        std::unique_ptr<Session> holder;
        if (!tool.isEmpty()) {
            if (!arrived(ReadyName))
                QFAIL(qPrintable(stopWorker()));
            if (tool == "pg_dump") {
                holder = std::make_unique<Session>(database.address(), "blocca");
                QVERIFY(holder->exec("BEGIN"));
                QVERIFY(holder->exec("LOCK TABLE anagrafica IN ACCESS EXCLUSIVE MODE"));
            } else {
                holder = std::make_unique<Session>(beside(database.address(), "clinica_ripristino"),
                                                   "blocca");
                QVERIFY(holder->exec("BEGIN"));
                QVERIFY(holder->exec("CREATE TABLE public.anagrafica (x integer)"));
            }
            touch(folder.filePath(HeldName));
        }
        if (!arrived(ReachedName))
            QFAIL(qPrintable(stopWorker()));
        // The tool is at work, then goes with the program.
        const QString marker = tool == "pg_dump" ? folder.filePath("backup") : copy;
        if (!tool.isEmpty())
            QVERIFY2(!processesWith(tool + ' ').isEmpty() && !processesWith(marker).isEmpty(),
                     qPrintable(tool + " is not running"));
        ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
        QVERIFY(worker.waitForFinished(10000));
        QVERIFY2(waitUntil([&] { return processesWith(marker).isEmpty(); }, 10000),
                 qPrintable(tool + " outlived the program"));
        holder.reset();

        // Whole and in use.
        QCOMPARE(surnames(), after);
        Fixtures::client("Bianchi", "Eva");
        QCOMPARE(surnames(), "Bianchi," + after);
        if (!left.isEmpty())
            QCOMPARE(databasesNamed(left), 1);

        const ServerBackup::Result restored = ServerBackup::restore(copy);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(surnames(), QString("Verdi"));
        QCOMPARE(databasesNamed("clinica_ripristino") + databasesNamed("clinica_sostituito"), 0);
        QCOMPARE(QDir(folder.filePath("backup"))
                     .entryList({"*.part"}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // Two restores of one database never run together.
    void oneRestoreAtATime()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        Fixtures::client("Verdi", "Anna");
        const QString copy = madeCopy(folder);
        QVERIFY(!copy.isEmpty());
        Session other(beside(database.address(), "postgres"), "altro");
        QVERIFY(other.exec("SELECT pg_advisory_lock(hashtext('zampalog-ripristino:clinica'))"));
        const ServerBackup::Result refused = ServerBackup::restore(copy);
        QVERIFY2(refusedUnchanged(refused, "un altro ripristino di questo database è in corso"),
                 qPrintable(refused.error));
        QVERIFY(other.exec("SELECT pg_advisory_unlock_all()"));
        QVERIFY2(ServerBackup::restore(copy).ok, "once the other restore has ended");
    }

    // The restored database keeps the owner and the rights of access of the one it replaces:
    // another desk's user still connects and reads.
    void ownerAndRightsAreKept()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        Fixtures::client("Verdi", "Anna");
        const QString copy = madeCopy(folder);
        QVERIFY(!copy.isEmpty());
        TestDb::exec("DROP ROLE IF EXISTS scrivania");
        TestDb::exec("CREATE ROLE scrivania LOGIN");
        TestDb::exec("REVOKE ALL ON DATABASE clinica FROM PUBLIC");
        TestDb::exec("GRANT CONNECT ON DATABASE clinica TO scrivania");
        const QString before = TestDb::scalar("SELECT datacl::text FROM pg_database WHERE "
                                              "datname = 'clinica'")
                                   .toString();
        QVERIFY2(before.contains("scrivania=c/"), qPrintable(before));
        const ServerBackup::Result restored = ServerBackup::restore(copy);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        const QVariantMap after =
            TestDb::rows("SELECT datacl::text AS acl, pg_get_userbyid(datdba) AS owner FROM "
                         "pg_database WHERE datname = 'clinica'")
                .value(0);
        QVERIFY2(after.value("acl").toString().contains("scrivania=c/"),
                 qPrintable(after.value("acl").toString()));
        QVERIFY2(!after.value("acl").toString().contains("{=") &&
                     !after.value("acl").toString().contains(",="),
                 qPrintable(after.value("acl").toString()));
        QCOMPARE(after.value("owner").toString(), QString("postgres"));
        QCOMPARE(surnames(), QString("Verdi"));
        TestDb::exec("REVOKE ALL ON DATABASE clinica FROM scrivania");
        TestDb::exec("DROP ROLE scrivania");
    }

    // A user who may not make databases, or does not own this one, is told so before anything
    // is done.
    void userWithoutTheRightsIsRefused()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        const QString copy = copyThenChanged(folder);
        QVERIFY(!copy.isEmpty());
        deskUser("scrivania", "LOGIN");
        {
            const ScopedEnvironment desk(Engine::AddressVariable,
                                         asUser(database.address(), "scrivania").toUtf8());
            const ServerBackup::Result refused = ServerBackup::restore(copy);
            QVERIFY2(refusedUnchanged(refused, "l'utente scrivania non può creare database sul "
                                               "server o non è il proprietario del database "
                                               "clinica"),
                     qPrintable(refused.error));
        }
        QCOMPARE(surnames(), QString("Rossi"));
        QCOMPARE(QDir(folder.filePath("backup")).entryList(QDir::Files), QStringList());
        TestDb::exec("DROP OWNED BY scrivania");
        TestDb::exec("DROP ROLE scrivania");
    }

    // A session the restoring user may not end (a superuser's) keeps the database in use: the
    // restore gives up at the switch and says so, the new database is dropped, the database and
    // that session are as they were.
    void sessionThatCannotBeEndedStopsTheSwitch()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "clinica");
        QVERIFY(database.isValid());
        const QString copy = copyThenChanged(folder);
        QVERIFY(!copy.isEmpty());
        deskUser("titolare", "LOGIN CREATEDB");
        TestDb::exec("ALTER DATABASE clinica OWNER TO titolare");
        Session desk(database.address(), "amministratore");
        QVERIFY(desk.exec("SELECT 1"));
        {
            const ScopedEnvironment owner(Engine::AddressVariable,
                                          asUser(database.address(), "titolare").toUtf8());
            const ServerBackup::Result refused = ServerBackup::restore(copy);
            QVERIFY2(refusedUnchanged(refused, "la sua sessione non si può chiudere"),
                     qPrintable(refused.error));
        }
        QVERIFY(desk.exec("SELECT 1"));
        QCOMPARE(surnames(), QString("Rossi"));
        QCOMPARE(databasesNamed("clinica_ripristino") + databasesNamed("clinica_sostituito"), 0);
        TestDb::exec("ALTER DATABASE clinica OWNER TO postgres");
        TestDb::exec("DROP OWNED BY titolare");
        TestDb::exec("DROP ROLE titolare");
    }

    // What is no file is named as what it is, on either engine, and nothing is read from a pipe
    // (it would wait for a writer for ever).
    void whatIsNoFileIsNamed_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("file, folder") << false << "folder"
                                      << "è una cartella, non un file";
        QTest::newRow("file, pipe") << false << "pipe"
                                    << "è una pipe (FIFO), non un file";
        QTest::newRow("file, missing") << false << "missing"
                                       << "non esiste";
        QTest::newRow("server, folder") << true << "folder"
                                        << "è una cartella, non un file";
        QTest::newRow("server, pipe") << true << "pipe"
                                      << "è una pipe (FIFO), non un file";
        QTest::newRow("server, missing") << true << "missing"
                                         << "non esiste";
    }
    void whatIsNoFileIsNamed()
    {
        QFETCH(bool, server);
        QFETCH(QString, kind);
        QFETCH(QString, said);
        WorkFolder folder;
        std::unique_ptr<ServerDatabase> database;
        std::unique_ptr<ScopedEnvironment> file;
        if (server)
            database = std::make_unique<ServerDatabase>(m_server, "clinica");
        else
            file = std::make_unique<ScopedEnvironment>(Engine::AddressVariable, QByteArray());
        Fixtures::client("Verdi", "Anna");
        const QString path = folder.filePath("copia");
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QByteArray printed;
        {
            const CapturedStandardError captured;
            QCOMPARE(CommandLine::run({"zampalog", "--restore", path}), std::optional<int>(1));
            printed = captured.text();
        }
        QVERIFY2(QString::fromUtf8(printed).contains(said), printed.constData());
        QVERIFY2(kind == "missing" || !printed.contains("non esiste"), printed.constData());
        QCOMPARE(surnames(), QString("Verdi"));
    }

private:
    // A verified copy of the database in use, in the folder's copie/; empty when none was made.
    static QString madeCopy(const WorkFolder &folder)
    {
        if (CommandLine::run({"zampalog", "--backup", folder.filePath("copie")}).value_or(-1) != 0)
            return {};
        const QStringList copies = QDir(folder.filePath("copie")).entryList(QDir::Files);
        return copies.size() == 1 ? folder.filePath("copie/" + copies.first()) : QString();
    }

    // Verdi in a verified copy (its path, empty when none was made), then Rossi alone in the
    // database: what a restore of the copy replaces.
    static QString copyThenChanged(const WorkFolder &folder)
    {
        Fixtures::client("Verdi", "Anna");
        const QString copy = madeCopy(folder);
        if (copy.isEmpty())
            return {};
        TestDb::exec("DELETE FROM Anagrafica");
        Fixtures::client("Rossi", "Ugo");
        return copy;
    }

    PrivateServer m_server;
};

ZAMPALOG_HIDDEN_TEST(RestoreWorker)
ZAMPALOG_TEST(ServerRestoreTest)
#include "ServerRestoreTest.moc"
