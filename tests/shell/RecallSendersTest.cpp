#include "core/Settings.h"
#include "core/db/Engine.h"
#include "core/db/columns/OutboxColumns.h"
#include "core/stores/RecallNotices.h"
#include "support/ClinicMail.h"
#include "support/CommandCapture.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The program starts on the machine's own clock: the recalls are due a few days after it.
QString dueIn(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("dd/MM/yy"));
}

// Three owners with an address, each with one recall due.
void seedOwners()
{
    const Connection db;
    int i = 0;
    for (const char *name : {"Bianchi", "Rossi", "Verdi"}) {
        ++i;
        const qint64 owner = Fixtures::client(
            name, "Ada", {{"e_mail", QString::fromLatin1(name).toLower() + "@esempio.it"}});
        Recall recall;
        recall.patientCode = Fixtures::patient("Fido", owner);
        recall.ownerCode = owner;
        recall.kind = QStringLiteral("Vaccino");
        recall.due = dueIn(i);
        QVERIFY(Recalls::insert(db, recall) > 0);
    }
}

// The desk's mail settings where the program finds them, for a server of the test's own.
void writeSettings(const WorkFolder &folder, const MailServer &server)
{
    QDir().mkpath(folder.filePath("config/Zampalog"));
    Settings::useFile(folder.filePath("config/Zampalog/Zampalog.ini"));
    const auto back = qScopeGuard([] { Settings::useFile(QString()); });
    QVERIFY(RecallNotices::saveMailSettings(clinicMailFor(
                server, QStringLiteral("clinica@esempio.it"))) == RecallNotices::MailSaved::Saved);
}

// `zampalog --richiami-email` in the working folder, as a scheduled job starts it.
std::unique_ptr<QProcess> startJob(const WorkFolder &folder)
{
    auto job = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath("data"));
    job->setProcessEnvironment(environment);
    job->setWorkingDirectory(QDir::currentPath());
    job->start(QStringLiteral(ZAMPALOG_PROGRAM), {QStringLiteral("--richiami-email")});
    return job;
}

// Each owner's notices and how many messages they were sent.
QStringList noticeCounts()
{
    QStringList found;
    for (const QVariantMap &row : TestDb::rows("SELECT numero_avvisi FROM Richiami ORDER BY "
                                               "Codice_richiamo"))
        found << row["numero_avvisi"].toString();
    return found;
}

QStringList recipients(const MailServer &server)
{
    QStringList found;
    for (const MailServer::Received &message : server.messages())
        found << message.to;
    found.sort();
    return found;
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// What another desk's long transaction holds: the file's write lock, or on a server the lock of
// the senders' table every mark of the outbox takes.
class WriteLock
{
public:
    WriteLock()
    {
        QSqlQuery query(m_db.database());
        m_held = Engine::isServer(m_db.database())
                     ? query.exec(QStringLiteral("BEGIN")) &&
                           query.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE")
                                          .arg(OutboxSenderColumns::Table))
                     : query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool isHeld() const { return m_held; }
    void release()
    {
        if (m_held)
            QSqlQuery(m_db.database()).exec(QStringLiteral("ROLLBACK"));
        m_held = false;
    }

private:
    Connection m_db;
    bool m_held = false;
};

const QStringList AllThree = {"bianchi@esempio.it", "rossi@esempio.it", "verdi@esempio.it"};

} // namespace

// The recalls' e-mails sent by the daily job, run as the program, with another job at the same
// time or killed half way: each owner gets one message and one notice.
class RecallSendersTest : public QObject
{
    Q_OBJECT

private slots:
    // Two desks' jobs at once: the second waits for the first, then finds nothing left.
    void twoJobsAtOnce()
    {
        MailServer server;
        MailServer::Options options;
        options.delayMs = 400;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        seedOwners();
        writeSettings(folder, server);
        const std::unique_ptr<QProcess> first = startJob(folder);
        const std::unique_ptr<QProcess> second = startJob(folder);
        const CommandRun one = finishedRun(*first);
        const CommandRun two = finishedRun(*second);
        QCOMPARE(recipients(server), AllThree);
        QCOMPARE(noticeCounts(), QStringList(3, "1"));
        QVERIFY2(one.status == 0 && two.status == 0, qPrintable(one.errors + two.errors));
        const QString together = one.output + two.output;
        QCOMPARE(together.count("Inviato a "), 3);
        QVERIFY2(together.contains("Nessun avviso da inviare oggi"), qPrintable(together));
        QVERIFY(!(one.errors + two.errors).contains("QWidget"));
    }

    // Killed after the server took a message and before the database recorded it: the next run
    // never sends that one again on its own, sends the others, and a person decides.
    void killedBeforeTheMark()
    {
        MailServer server;
        MailServer::Options options;
        options.delayMs = 1500;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        MessageLog log;
        seedOwners();
        writeSettings(folder, server);
        const std::unique_ptr<QProcess> job = startJob(folder);
        QVERIFY(waitFor([&server] { return server.messages().size() == 1; }));
        WriteLock lock;
        QVERIFY(lock.isHeld());
        // The server's answer comes now; the mark waits for the lock, and the job dies.
        QTest::qWait(2000);
        job->kill();
        QVERIFY(job->waitForFinished(10000));
        lock.release();

        const std::unique_ptr<QProcess> next = startJob(folder);
        const CommandRun resumed = finishedRun(*next);
        QCOMPARE(resumed.status, 1);
        QCOMPARE(recipients(server), AllThree);
        QCOMPARE(noticeCounts(), (QStringList{"0", "1", "1"}));
        QVERIFY2(resumed.errors.contains("NON inviato a Bianchi Ada <bianchi@esempio.it>: non "
                                         "inviato: un invio precedente ha esito incerto"),
                 qPrintable(resumed.errors));
        QVERIFY(resumed.errors.contains("Esito incerto: 1"));

        // Again: still nothing resent.
        QCOMPARE(finishedRun(*startJob(folder)).status, 1);
        QCOMPARE(server.messages().size(), 3);

        // A person says it arrived: its notice is counted once, and nothing is left to send.
        const Connection db;
        const std::optional<QList<RecallNotices::UncertainMail>> uncertain =
            RecallNotices::uncertainMails(db);
        QVERIFY(uncertain);
        QCOMPARE(uncertain->size(), 1);
        QCOMPARE(uncertain->first().owner, QString("Bianchi Ada"));
        QVERIFY(RecallNotices::settleMail(db, uncertain->first(), true));
        QCOMPARE(noticeCounts(), QStringList(3, "1"));
        const CommandRun last = finishedRun(*startJob(folder));
        QCOMPARE(last.status, 0);
        QVERIFY2(last.output.startsWith("Nessun avviso da inviare oggi"), qPrintable(last.output));
        QCOMPARE(server.messages().size(), 3);
    }

    // The database locked for longer than the job waits, after a message left: the job ends
    // with an Italian message and a failure status, and the message is "esito incerto".
    void lockedAfterSending()
    {
        MailServer server;
        MailServer::Options options;
        options.delayMs = 1500;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        WorkFolder folder;
        // A server's session waits for a lock without a limit of its own.
        if (Engine::isServer())
            QSKIP("the database's wait has a limit only in the file");
        seedOwners();
        writeSettings(folder, server);
        const std::unique_ptr<QProcess> job = startJob(folder);
        QVERIFY(waitFor([&server] { return server.messages().size() == 1; }));
        WriteLock lock;
        QVERIFY(lock.isHeld());
        const CommandRun run = finishedRun(*job);
        lock.release();
        QCOMPARE(run.status, 1);
        QVERIFY2(!run.errors.contains("QWidget"), qPrintable(run.errors));
        QVERIFY2(run.errors.contains("NON inviato a Bianchi Ada <bianchi@esempio.it>: messaggio "
                                     "inviato, ma l'avviso non è stato registrato nel database: "
                                     "esito incerto"),
                 qPrintable(run.errors));
        QVERIFY2(run.errors.contains("Invio interrotto: il database non registra gli invii."),
                 qPrintable(run.errors));
        QCOMPARE(server.messages().size(), 1);

        // The next run sends the others and leaves the uncertain one to a person.
        const CommandRun next = finishedRun(*startJob(folder));
        QCOMPARE(next.status, 1);
        QCOMPARE(recipients(server), AllThree);
        QCOMPARE(noticeCounts(), (QStringList{"0", "1", "1"}));
        const Connection db;
        QCOMPARE(RecallNotices::uncertainMails(db)->size(), 1);
    }
};

ZAMPALOG_TEST(RecallSendersTest)
#include "RecallSendersTest.moc"
