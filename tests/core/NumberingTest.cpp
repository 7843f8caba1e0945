/*
 * Checks that invoices get consecutive numbers within their year, with no number given twice and
 * none skipped after a failed save. Invoices::store returns the number given, or 0 when nothing
 * was saved, and the tests compare it with the rows of Fatture and with the year's counter in
 * Numerazione. Those two must move together: a save that fails has to leave both as they were. The
 * tests damage the counter, refuse the insert, lock the file and store from two threads at once.
 * Each one works in a WorkFolder of its own, created before the first connection.
 */
#include "InvoiceSample.h"
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Opens a connection for each call, so nothing a connection might remember can carry the numbering
// from one invoice to the next.
qint64 store(int year)
{
    const Connection db;
    return Invoices::store(db, invoiceSample(year));
}

// Reads in the order the rows were inserted, not by number, so a caller sees the sequence in which
// numbers were handed out.
QList<qint64> numbersOf(int year)
{
    QList<qint64> numbers;
    for (const QVariantMap &row : TestDb::rows(
             "SELECT numerofattura FROM Fatture WHERE anno_riferimento = ? ORDER BY rowid", {year}))
        numbers << row["numerofattura"].toLongLong();
    return numbers;
}

// Gives a null value when the year has no counter row, which failedRowLeavesCounterUntouched tells
// apart from a counter at 0.
QVariant counterOf(int year)
{
    return TestDb::scalar("SELECT numero_fattura FROM Numerazione WHERE anno_riferimento = ?",
                          {year});
}

} // namespace

class NumberingTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersRunPerYear()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(store(2026), 1);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 1);
        QCOMPARE(counterOf(2026).toInt(), 1);
        QCOMPARE(store(2026), 2);
        QCOMPARE(store(2026), 3);
        QCOMPARE(counterOf(2026).toInt(), 3);
        // A new year starts again at 1 and leaves the old counter alone.
        QCOMPARE(store(2027), 1);
        QCOMPARE(counterOf(2026).toInt(), 3);
        QCOMPARE(counterOf(2027).toInt(), 1);
        QCOMPARE(numbersOf(2026), (QList<qint64>{1, 2, 3}));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void storedRowHoldsWhatWasGiven()
    {
        WorkFolder folder;
        const Connection db;
        Invoice legal = invoiceSample(2026, QStringLiteral("9000000000"));
        legal.surgery = 12.5;
        legal.withholding = 19.53;
        legal.invoiceTotal = 119.53;
        // The state given by the caller is ignored: the row read back below says "Attiva".
        legal.state = QStringLiteral("whatever");
        QCOMPARE(Invoices::store(db, legal), 1);
        QCOMPARE(Invoices::store(db, invoiceSample(2026)), 2);

        const std::optional<Invoice> first = Invoices::fetch(db, 1, 2026);
        QVERIFY(first);
        QCOMPARE(first->state, QString("Attiva"));
        QCOMPARE(first->clientCode, QString("9000000000"));
        QCOMPARE(first->surgery, std::optional<double>(12.5));
        QCOMPARE(first->withholding, std::optional<double>(19.53));
        QVERIFY(!first->medical);
        const QVariantMap row = TestDb::rows("SELECT * FROM Fatture WHERE numerofattura = 2")[0];
        // Amounts left unset must be stored as NULL and not as 0, or an invoice read back would
        // seem to hold an amount of zero.
        for (const char *absent :
             {"Importo_chirurgia", "Importo_prest_mediche", "esami_di_laboratorio",
              "importo_terapia", "ritenuta_acconto", "Totale_fattura"})
            QVERIFY2(row[absent].isNull(), absent);
        QCOMPARE(row["totale_complessivo"].toDouble(), 122.0);
        // Number 2 exists in 2026 alone, so the year is part of the key; number 3 was never given.
        QVERIFY(!Invoices::fetch(db, 2, 2025));
        QVERIFY(!Invoices::fetch(db, 3, 2026));
        QCOMPARE(Invoices::ofClient(db, "9000000000").size(), 1);
        QCOMPARE(Invoices::ofDate(db, "05/03/26").size(), 2);
        // Dates are matched as the text stored: "5/3/26" means the same day as "05/03/26" and
        // still finds nothing.
        QCOMPARE(Invoices::ofDate(db, "5/3/26").size(), 0);
    }

    // However the counter was damaged, the next number is never one already given.
    void counterCannotGiveANumberTwice_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<qint64>("next");
        // Each case starts from invoices 1, 2 and 3. The expected number is one more than the
        // larger of the counter and the highest number stored: a counter set back to 1 gives 3 + 1
        // = 4, a counter at 10 gives 11.
        QTest::newRow("counter row deleted") << "DELETE FROM Numerazione" << qint64(4);
        QTest::newRow("counter set back")
            << "UPDATE Numerazione SET numero_fattura = 1" << qint64(4);
        QTest::newRow("counter ahead")
            << "UPDATE Numerazione SET numero_fattura = 10" << qint64(11);
        QTest::newRow("cancellation frees nothing")
            << "UPDATE Fatture SET stato_fattura = 'Annullata' WHERE numerofattura = 3"
            << qint64(4);
        // Here the highest row left is 2 and the counter alone remembers that 3 was used, so the
        // next is 4.
        QTest::newRow("last row removed by hand")
            << "DELETE FROM Fatture WHERE numerofattura = 3" << qint64(4);
    }
    void counterCannotGiveANumberTwice()
    {
        QFETCH(QString, damage);
        QFETCH(qint64, next);
        WorkFolder folder;
        MessageLog log;
        for (int i = 0; i < 3; ++i)
            store(2026);
        TestDb::exec(damage);
        QCOMPARE(store(2026), next);
        QCOMPARE(counterOf(2026).toLongLong(), next);
        // A lost or wrong counter must be mended in its one row, not by adding a second one for
        // the year.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione WHERE anno_riferimento = 2026")
                     .toInt(),
                 1);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void failedRowLeavesCounterUntouched()
    {
        WorkFolder folder;
        MessageLog log;
        QCOMPARE(store(2026), 1);
        // The refusal strikes the invoice row and not the counter, so a counter already moved in
        // the same save has to be undone with it.
        TestDb::refuseInserts("Fatture", "disco pieno");
        QCOMPARE(store(2026), 0);
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:disco pieno"});
        QCOMPARE(counterOf(2026).toInt(), 1);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 1);

        // The first invoice of a year: the new counter row goes too.
        QCOMPARE(store(2027), 0);
        log.clear();
        QVERIFY(counterOf(2027).isNull());

        TestDb::allowInserts("Fatture");
        QCOMPARE(store(2026), 2); // no gap
    }

    void lockedDatabaseIsReported()
    {
        if (TestDb::onServer())
            QSKIP("the lock of the SQLite file: on a server another desk's transaction does not "
                  "keep this one from saving");
        WorkFolder folder;
        MessageLog log;
        {
            // The exclusive transaction belongs to this connection, while store opens another one
            // and finds the file locked. The rollback comes before the counts below, which have to
            // read the same file.
            const Connection other;
            QSqlQuery lock(other.database());
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            QCOMPARE(store(2026), 0);
            QVERIFY(lock.exec("ROLLBACK"));
        }
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QVERIFY2(messages[0].text.startsWith("Il database è in uso da un altro programma"),
                 qPrintable(messages[0].text));
        // The Italian explanation comes first and the database's own words close the message, so
        // both can be read.
        QVERIFY2(messages[0].text.endsWith("database is locked"), qPrintable(messages[0].text));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 0);
    }

    // Two writers, each with its own connection, storing at the same time.
    void concurrentSavesGetDistinctNumbers()
    {
        WorkFolder folder;
        MessageLog log;
        {
            // Opened and closed once beforehand, so the two writers find the database made and
            // compete for numbers alone.
            const Connection create;
        }
        constexpr int perWriter = 60;
        std::atomic<int> failures{0};
        auto writer = [&failures] {
            // Made inside the thread that uses it, because a Qt database connection may not be
            // used from another thread.
            const Connection db;
            for (int i = 0; i < perWriter; ++i)
                if (Invoices::store(db, invoiceSample(2026)) == 0)
                    ++failures;
        };
        QThread *a = QThread::create(writer);
        QThread *b = QThread::create(writer);
        a->start();
        b->start();
        // Both threads must have ended before the deletes: destroying a QThread that still runs
        // aborts the program.
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;
        QCOMPARE(failures.load(), 0);
        QList<qint64> numbers = numbersOf(2026);
        // The writers interleave in an order that changes from run to run, so the numbers are
        // sorted first. Two writers of 60 must yield exactly 1 to 120: a number given twice or a
        // gap changes the list.
        std::sort(numbers.begin(), numbers.end());
        QList<qint64> expected;
        for (int i = 1; i <= 2 * perWriter; ++i)
            expected << i;
        QCOMPARE(numbers, expected);
        QCOMPARE(counterOf(2026).toInt(), 2 * perWriter);
    }
};

ZAMPALOG_TEST(NumberingTest)
#include "NumberingTest.moc"
