#include "InvoiceSample.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseLock.h"
#include "core/db/Engine.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "SafetyFixtures.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace {

qint64 store(int year)
{
    const Connection db;
    return Invoices::store(db, invoiceSample(year));
}

QVariant counterOf(int year)
{
    return TestDb::scalar("SELECT numero_fattura FROM Numerazione WHERE anno_riferimento = ?",
                          {year});
}

// Another desk saving an invoice of 2026, on a connection and a thread of its own, while this
// desk's box is on screen; the thread is waited for at the end however long it takes.
class OtherDesk
{
public:
    OtherDesk() = default;
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;
    ~OtherDesk()
    {
        if (m_thread)
            m_thread->wait();
    }

    // Saves and waits for the save at most the usual wait for a locked database.
    void save()
    {
        m_thread.reset(QThread::create([this] {
            const Connection db;
            m_number = Invoices::store(db, invoiceSample(2026));
        }));
        m_thread->start();
        m_savedInTime = m_thread->wait(Engine::LockWaitMilliseconds) && m_number > 0;
    }
    bool tried() const { return m_thread != nullptr; }
    bool savedInTime() const { return m_savedInTime; }
    qint64 number() const { return m_number; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_number{-1};
    bool m_savedInTime = false;
};

// Records every box as a test sink does; the first error box "stays open" while `meanwhile`
// runs, as a real one waits for its click. When it goes, the log around it records again.
class OpenBox
{
public:
    explicit OpenBox(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile))
    {
        Messages::setSink([this](const Message &message) {
            bool first = false;
            {
                const QMutexLocker locker(&m_mutex);
                m_shown << summary(message);
                first = message.kind == Message::Error && !m_opened;
                m_opened = m_opened || first;
            }
            if (first)
                m_meanwhile();
        });
    }
    QStringList shown()
    {
        const QMutexLocker locker(&m_mutex);
        return m_shown;
    }

private:
    // Made first and gone last: what comes after this box reaches the log around it.
    MessageLog m_inner;
    std::function<void()> m_meanwhile;
    QMutex m_mutex;
    QStringList m_shown;
    bool m_opened = false;
};

} // namespace

class FailuresTest : public QObject
{
    Q_OBJECT

private slots:
    // The box of a save that failed inside its transaction keeps no other desk waiting: the
    // counter of the invoices is free again when it opens. (A server lets its locks go at the
    // failed statement itself; the next case holds them past a failure on either engine.)
    void anotherDeskSavesWhileTheBoxIsOpen()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(store(2026), 1);
        TestDb::refuseInserts("Numerazione", "disco pieno");
        OtherDesk desk;
        OpenBox box([&desk] { desk.save(); });
        // The first invoice of 2027 needs a counter row, which is refused.
        QCOMPARE(store(2027), 0);
        QCOMPARE(box.shown(), QStringList{"Error:ERRORE:disco pieno"});
        QVERIFY(desk.tried());
        QVERIFY2(desk.savedInTime(), "the other desk waited for the box");
        QCOMPARE(desk.number(), 2);
        QCOMPARE(counterOf(2026).toInt(), 2);
        QVERIFY(counterOf(2027).isNull());
    }

    // A failure met while a transaction is open is kept until it ends, however it ends.
    void failureWaitsForTheTransactionToEnd_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::addColumn<qint64>("otherDeskNumber");
        QTest::newRow("rolled back") << false << qint64(2);
        QTest::newRow("committed") << true << qint64(6);
    }
    void failureWaitsForTheTransactionToEnd()
    {
        QFETCH(bool, committed);
        QFETCH(qint64, otherDeskNumber);
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(store(2026), 1);
        OtherDesk desk;
        OpenBox box([&desk] { desk.save(); });
        {
            const Connection db;
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            Query counter(db, "UPDATE Numerazione SET numero_fattura = 5 WHERE "
                              "anno_riferimento = 2026");
            QVERIFY(counter.exec());
            // A read that fails on a connection of its own: the transaction goes on.
            const Connection reader;
            QVERIFY(!Query(reader, "SELECT * FROM Nessuna").exec());
            QCOMPARE(box.shown(), QStringList());
            QVERIFY(!desk.tried());
            if (committed) {
                QVERIFY(transaction.commit());
                QCOMPARE(box.shown().size(), 1);
            }
        }
        const QStringList shown = box.shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith("Error:ERRORE:"), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains("nessuna", Qt::CaseInsensitive), qPrintable(shown[0]));
        QVERIFY2(desk.savedInTime(), "the other desk waited for the box");
        QCOMPARE(desk.number(), otherDeskNumber);
    }

    // What is kept comes in the order it was met, before what comes after the transaction.
    void failuresKeepTheirOrder()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        const Connection reader;
        {
            Transaction transaction(db);
            QVERIFY(transaction.isActive());
            QVERIFY(!Query(reader, "SELECT * FROM Prima").exec());
            QVERIFY(!Query(reader, "SELECT * FROM Seconda").exec());
            QVERIFY(log.all().isEmpty());
        }
        QCOMPARE(log.all().size(), 2);
        QVERIFY(!Query(reader, "SELECT * FROM Terza").exec());
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 3);
        const char *tables[] = {"prima", "seconda", "terza"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(messages[i].title, QString("ERRORE"));
            QVERIFY2(messages[i].text.contains(tables[i], Qt::CaseInsensitive),
                     qPrintable(messages[i].text));
        }
    }

    // A damaged file is said so once the opening has let the file go: a restore can start while
    // the box is open.
    void damagedFileIsSaidAfterTheOpening()
    {
        if (TestDb::onServer())
            QSKIP("the lock of the SQLite file");
        WorkFolder folder;
        Safety::fillClients(600);
        Safety::damagePages(4, 7);
        MessageLog log;
        bool restoreCouldStart = false;
        OpenBox box([&restoreCouldStart] {
            restoreCouldStart = DatabaseLock::forRestore(DatabaseFile::path(), 0).held();
        });
        {
            const Connection db;
        }
        const QStringList shown = box.shown();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown[0].contains("danneggiato"), qPrintable(shown[0]));
        QVERIFY(restoreCouldStart);
    }
};

ZAMPALOG_TEST(FailuresTest)
#include "FailuresTest.moc"
