/*
 * Writes events through recordOne and checks their chain in three ways: by working out the hashes
 * again here, by calling Trail::verify, and by starting the program with --verifica-registro and
 * reading its status and output. Each test of TrailTest gets a new WorkFolder and a fixed clock
 * from init, so times and event codes are known in advance. The same binary also holds
 * TrailWritingDesk, which twoDesksWriteOneChain starts twice as a child process to have two
 * writers on one database.
 */
#include "core/stores/Trail.h"
#include "core/Clock.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// Writes one event in a transaction of its own.
bool recordOne(const Connection &db, const Trail::Event &event)
{
    Transaction transaction(db);
    // The chain stops at the first failure. Without the commit the transaction is rolled back when
    // it goes out of scope, so a false result leaves no event behind.
    return transaction.isActive() && Trail::record(db, event) && transaction.commit();
}

// What a finished command leaves. The status stays -1 when the command does not finish in time, a
// value that no test here expects; those expected of --verifica-registro are 0 for a whole trail,
// 1 for a broken one and 2 for a folder without a database.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runProgram(const QString &folder, const QStringList &arguments)
{
    QProcess command;
    command.setWorkingDirectory(folder);
    command.start(ZAMPALOG_PROGRAM, arguments);
    // After a timeout the QProcess destructor kills the command that is still running.
    if (!command.waitForFinished(60000))
        return {};
    return {command.exitCode(), QString::fromUtf8(command.readAllStandardOutput()),
            QString::fromUtf8(command.readAllStandardError())};
}

} // namespace

// One desk of TrailTest, in a process of its own: appends ZAMPALOG_EVENTS events, each in its
// own transaction, to the database of the working folder (or of ZAMPALOG_DATABASE).
class TrailWritingDesk : public QObject
{
    Q_OBJECT

private slots:
    void writeEvents()
    {
        const int events = qEnvironmentVariableIntValue("ZAMPALOG_EVENTS");
        // The variable reads as 0 when it is missing or not a number, and the desk must then fail:
        // passing without writing anything would hide the mistake.
        QVERIFY(events > 0);
        const Connection db;
        QVERIFY(db.isOpen());
        for (int i = 0; i < events; ++i)
            QVERIFY(recordOne(db, {Trail::Kind::Change, "Anagrafica", QString::number(i),
                                   Trail::json({{"Cognome", "ROSSI"}}),
                                   Trail::json({{"Cognome", QString("ROSSI %1").arg(i)}})}));
    }
};

// The trail of events: each chained to the one before by SHA-256 over a documented layout,
// written in its write's transaction, checked whole by --verifica-registro, and broken by any
// event edited or removed behind the program's back.
class TrailTest : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init and cleanup decide when the folder is made and removed, once
    // per test.
    std::unique_ptr<WorkFolder> m_work;

    // Five events of different kinds, by "Medico".
    void recordFive()
    {
        People::setCurrent({"Medico", "Dott. Bianchi", Role::Veterinarian});
        const Connection db;
        QVERIFY(db.isOpen());
        QVERIFY(recordOne(db, {Trail::Kind::Login, "Utenti", "1", {}, {}}));
        QVERIFY(recordOne(db, {Trail::Kind::Insertion,
                               "Anagrafica",
                               "7",
                               {},
                               Trail::json({{"Cognome", "ROSSI"}, {"Nome", "Niccolò"}})}));
        QVERIFY(
            recordOne(db, {Trail::Kind::Change, "Anagrafica", "7",
                           Trail::json({{"Nome", "Niccolò"}}), Trail::json({{"Nome", "Nicola"}})}));
        QVERIFY(recordOne(db, {Trail::Kind::Voiding, "Fatture", "3/2026", {}, {}}));
        QVERIFY(recordOne(
            db,
            {Trail::Kind::Deletion, "Anagrafica", "7", Trail::json({{"Cognome", "ROSSI"}}), {}}));
    }

    // Changes the database behind the program's back: with the sqlite3 shell on the file.
    void tamper(const QString &sql)
    {
        if (TestDb::onServer()) {
            TestDb::exec(sql);
            return;
        }
        // The change comes from another process and not through the program's own connection. A
        // sqlite3 command that is missing from the machine makes the wait fail, and the test with
        // it.
        QProcess shell;
        shell.start("sqlite3", {m_work->filePath(DatabaseFileName), sql});
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    }

private slots:
    void init()
    {
        // Dropped before the new one is made. Assigning directly would build the new folder while
        // the old one still exists, and run the old one's destructor after it.
        m_work.reset();
        m_work = std::make_unique<WorkFolder>();
        Clock::setNow(QDateTime(QDate(2027, 1, 4), QTime(9, 30), QTimeZone::utc()));
    }
    void cleanup()
    {
        // The person and the clock belong to the whole process, not to the test object, so they
        // are given back here.
        People::clearCurrent();
        Clock::setNow(QDateTime());
        m_work.reset();
    }

    // Each event's hash is the SHA-256 of the layout Trail.h documents, worked out here apart
    // from the program, and the first event follows 64 zeros.
    void hashFollowsTheDocumentedLayout()
    {
        recordFive();
        const QList<QVariantMap> rows = TestDb::rows(
            "SELECT codice, quando, chi, postazione, azione, tabella, chiave, prima, dopo, "
            "impronta_precedente, impronta FROM RegistroEventi ORDER BY codice");
        // The expected values follow from init and recordFive: the fixed clock gives the time, the
        // user name and not the full name gives `chi`, and the kinds are stored as Italian words.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0]["impronta_precedente"].toString(), QString(64, '0'));
        QCOMPARE(rows[0]["quando"].toString(), "2027-01-04T09:30:00");
        QCOMPARE(rows[0]["chi"].toString(), "Medico");
        QCOMPARE(rows[0]["postazione"].toString(), QSysInfo::machineHostName());
        QCOMPARE(rows[0]["azione"].toString(), "accesso");
        QCOMPARE(rows[1]["dopo"].toString(), R"({"Cognome":"ROSSI","Nome":"Niccolò"})");
        QCOMPARE(rows[3]["azione"].toString(), "annullo");
        // A SHA-256 is 32 bytes, so 64 hexadecimal digits; the zeros have the same length as a
        // real hash and stand where the first event has no predecessor.
        QString previous(64, '0');
        for (const QVariantMap &row : rows) {
            QByteArray bytes;
            // The order of the fields is part of the layout: another order gives other hashes.
            // `codice` is read for sorting and is not hashed.
            for (const char *field : {"impronta_precedente", "quando", "chi", "postazione",
                                      "azione", "tabella", "chiave", "prima", "dopo"}) {
                const QByteArray text = row[field].toString().toUtf8();
                // Each field goes in as its length, a colon, the text and a line feed: "accesso"
                // becomes 7:accesso, an empty or null field 0: and nothing more. The length keeps
                // the borders between fields fixed, so text moved from one field to the next
                // changes the hash. It counts UTF-8 bytes and not characters: "Niccolò" alone is 7
                // characters but 8 bytes.
                bytes += QByteArray::number(text.size()) + ':' + text + '\n';
            }
            // `previous` is still the hash worked out for the row before; it is replaced just
            // below by this row's own, which the next turn expects to find as the link.
            QCOMPARE(row["impronta_precedente"].toString(), previous);
            previous = QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            QCOMPARE(row["impronta"].toString(), previous);
        }
    }

    // An event belongs to its write: a transaction rolled back takes its event with it.
    void eventGoesWithItsTransaction()
    {
        const Connection db;
        QVERIFY(db.isOpen());
        {
            // The inner block ends without a commit, so the transaction's destructor rolls back
            // before the count that follows.
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            QVERIFY(Trail::record(db, {Trail::Kind::Change, "Fatture", "1/2027", {}, {}}));
        }
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM RegistroEventi").toInt(), 0);
        QVERIFY(recordOne(db, {Trail::Kind::Change, "Fatture", "1/2027", {}, {}}));
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM RegistroEventi").toInt(), 1);
        // Without a login the computer's own user is recorded.
        QCOMPARE(TestDb::scalar("SELECT chi FROM RegistroEventi").toString(),
                 People::systemUserName());
    }

    void verifiedWhole()
    {
        // Opens the database once before the program runs, because the command refuses a folder
        // that has none. A trail without events then counts as whole.
        QVERIFY(Connection().isOpen());
        Run run = runProgram(m_work->path(), {"--verifica-registro"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, "Registro integro: 0 eventi\n");
        recordFive();
        run = runProgram(m_work->path(), {"--verifica-registro"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, "Registro integro: 5 eventi\n");
        QVERIFY(run.err.isEmpty());
    }

    void brokenBehindTheProgramsBack_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("brokenAt");
        // `brokenAt` is the first event that no longer fits. An edited event breaks at itself,
        // since its fields no longer give its stored hash. A removed one breaks at the next:
        // without event 2, event 3 still names the hash of 2 but now follows 1. Without event 1,
        // event 2 comes first and does not start from the 64 zeros.
        QTest::newRow("a person changed") << "UPDATE RegistroEventi SET chi = 'Segreteria' WHERE "
                                             "codice = 3"
                                          << 3;
        QTest::newRow("the columns after changed")
            << R"(UPDATE RegistroEventi SET dopo = '{"Nome":"Nico"}' WHERE codice = 3)" << 3;
        QTest::newRow("an event removed") << "DELETE FROM RegistroEventi WHERE codice = 2" << 3;
        QTest::newRow("the first event removed")
            << "DELETE FROM RegistroEventi WHERE codice = 1" << 2;
        QTest::newRow("a hash made again for edited fields")
            << "UPDATE RegistroEventi SET azione = 'modifica', impronta = "
               "'0000000000000000000000000000000000000000000000000000000000000000' WHERE "
               "codice = 4"
            << 4;
    }
    void brokenBehindTheProgramsBack()
    {
        QFETCH(QString, sql);
        QFETCH(int, brokenAt);
        recordFive();
        tamper(sql);
        const Run run = runProgram(m_work->path(), {"--verifica-registro"});
        QCOMPARE(run.status, 1);
        // A broken trail is reported on the error stream alone, so a script that reads the normal
        // output does not find a result there.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(QString("Registro interrotto all'evento %1: ").arg(brokenAt)),
                 qPrintable(run.err));
    }

    // Two desks writing at once still make one chain.
    void twoDesksWriteOneChain()
    {
        constexpr int Each = 40;
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < 2; ++i) {
            auto desk = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ZAMPALOG_EVENTS", QString::number(Each));
            desk->setProcessEnvironment(environment);
            desk->setWorkingDirectory(m_work->path());
            desk->setProcessChannelMode(QProcess::MergedChannels);
            // Starts this same test binary with the class name as its argument, which picks
            // TrailWritingDesk instead of the tests of TrailTest.
            desk->start(QCoreApplication::applicationFilePath(), {"TrailWritingDesk"});
            desks.push_back(std::move(desk));
        }
        // Waiting begins when both desks have been started. A wait inside the loop above would run
        // them one after the other, and they would never compete for the end of the chain.
        for (const auto &desk : desks) {
            QVERIFY(desk->waitForFinished(120000));
            QVERIFY2(desk->exitStatus() == QProcess::NormalExit && desk->exitCode() == 0,
                     desk->readAll().constData());
        }
        const Connection db;
        const Trail::Check check = Trail::verify(db);
        QVERIFY(check.read);
        QVERIFY2(check.whole, qPrintable(check.why));
        // A whole chain could still lack events that were lost on the way, so the count is checked
        // too: 2 desks by 40 events make 80.
        QCOMPARE(check.events, 2 * Each);
    }

    // Like every command on the data, it refuses a folder without the database and makes none.
    void refusedWithoutDatabase()
    {
        if (TestDb::onServer())
            QSKIP("the file in the folder");
        QTemporaryDir empty;
        const Run run = runProgram(empty.path(), {"--verifica-registro"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("nessun database in "), qPrintable(run.err));
        QVERIFY(!QFile::exists(QDir(empty.path()).filePath(DatabaseFileName)));
    }

    // The export writes the events with the rest.
    void exportWritesTheEvents()
    {
        recordFive();
        const QString folder = m_work->filePath("esportazione");
        const Run run = runProgram(m_work->path(), {"--export", folder});
        QCOMPARE(run.status, 0);
        QFile events(QDir(folder).filePath("RegistroEventi.csv"));
        QVERIFY(events.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(events.readAll());
        QVERIFY(text.contains("impronta_precedente"));
        // The name appears once per event, in `chi`; nothing else that recordFive writes contains
        // it, so 5 matches mean five exported events.
        QCOMPARE(text.count("Medico"), 5);
    }
};

ZAMPALOG_TEST(TrailTest)
ZAMPALOG_HIDDEN_TEST(TrailWritingDesk)

#include "TrailTest.moc"
