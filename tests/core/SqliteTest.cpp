/*
 * Checks binding, reading back and error reporting through Sqlite against a real engine. init()
 * gives each test function and each data row a new database with the one-column table t, so the
 * SELECT finds only what its own row inserted. The round trip binds and steps an INSERT, then
 * reads the value with a second statement; the failure test provokes errors in prepare and execute
 * and compares their text.
 */
#include "core/db/Sqlite.h"
#include "support/TestMain.h"

#include <QTest>

// The SQLite calls shared by the backups, the export and the import, on a database in memory.
class SqliteTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
        m_engine.reset(raw);
        QString error;
        // The column has no declared type, so SQLite converts nothing on the way in and the stored
        // type is the one that was bound.
        QVERIFY2(Sqlite::execute(m_engine.get(), "CREATE TABLE t (v)", &error), qPrintable(error));
    }

    // What goes in comes back as the same type and value; what binding cannot take is NULL or
    // refused, as asked.
    void valuesComeBackAsTheyWent_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("other");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QVariant>("stored");
        const auto other = [](Sqlite::Other o) { return static_cast<int>(o); };
        // This is -(2^53 + 1), which a double cannot hold: a detour through one would give back
        // -9007199254740992.
        QTest::newRow("integer") << QVariant(qlonglong(-9007199254740993))
                                 << other(Sqlite::Other::Null) << true
                                 << QVariant(qlonglong(-9007199254740993));
        QTest::newRow("real") << QVariant(12.5) << other(Sqlite::Other::Null) << true
                              << QVariant(12.5);
        QTest::newRow("accented text")
            << QVariant(QString("Città è già")) << other(Sqlite::Other::Null) << true
            << QVariant(QString("Città è già"));
        QTest::newRow("empty text")
            << QVariant(QString("")) << other(Sqlite::Other::Null) << true << QVariant(QString(""));
        QTest::newRow("none as null")
            << QVariant() << other(Sqlite::Other::Null) << true << QVariant();
        QTest::newRow("a date as null")
            << QVariant(QDate(2026, 1, 2)) << other(Sqlite::Other::Null) << true << QVariant();
        QTest::newRow("none refused")
            << QVariant() << other(Sqlite::Other::Refused) << false << QVariant();
    }
    void valuesComeBackAsTheyWent()
    {
        QFETCH(QVariant, value);
        QFETCH(int, other);
        QFETCH(bool, bound);
        QFETCH(QVariant, stored);
        QString error;
        const Sqlite::Statement insert =
            Sqlite::prepare(m_engine.get(), "INSERT INTO t (v) VALUES (?)", &error);
        QVERIFY2(insert, qPrintable(error));
        // Parameters count from 1, while the column read further down counts from 0.
        QCOMPARE(Sqlite::bind(insert.get(), 1, value, static_cast<Sqlite::Other>(other)), bound);
        if (!bound)
            return;
        QCOMPARE(sqlite3_step(insert.get()), SQLITE_DONE);
        const Sqlite::Statement read = Sqlite::prepare(m_engine.get(), "SELECT v FROM t");
        QVERIFY(read);
        QCOMPARE(sqlite3_step(read.get()), SQLITE_ROW);
        const QVariant back = Sqlite::value(read.get(), 0);
        // Types are compared first because QVariant equality converts between numbers: an integer
        // 12 equals a real 12.0.
        QCOMPARE(back.typeId(), stored.typeId());
        QCOMPARE(back, stored);
    }

    // A failure says what SQLite says, and leaves nothing to finalize.
    void failuresCarryTheEnginesWords()
    {
        QString error;
        QVERIFY(!Sqlite::prepare(m_engine.get(), "SELECT v FROM nowhere", &error));
        QVERIFY2(error.contains("no such table: nowhere"), qPrintable(error));
        QVERIFY(!Sqlite::execute(m_engine.get(), "INSERT INTO missing VALUES (1)", &error));
        QVERIFY2(error.contains("no such table: missing"), qPrintable(error));
        QVERIFY(!Sqlite::execute(m_engine.get(), "SELEC 1", &error));
        QVERIFY2(error.contains("syntax error"), qPrintable(error));
        // Follows the failed call directly, as the next call on the connection may replace its
        // message.
        QCOMPARE(Sqlite::errorText(m_engine.get()), error);
    }

private:
    // The tests keep their statements in locals, so these are gone before init() replaces the
    // connection they were prepared on.
    Sqlite::Handle m_engine;
};

ZAMPALOG_TEST(SqliteTest)
#include "SqliteTest.moc"
