#include "core/db/ServerSession.h"
#include "core/db/Engine.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <optional>

// The calls the program makes past Qt's driver, on a PostgreSQL server of the test's own: a
// session of the test's own is opened through the driver, as the program's connections are.
class ServerSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.problem()));
        m_address = m_server.createDatabase(QStringLiteral("sessione"));
        QVERIFY2(!m_address.isEmpty(), qPrintable(m_server.problem()));
    }

    void init()
    {
        const std::optional<Engine::Server> server = Engine::parse(m_address);
        QVERIFY(server);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
        db.setHostName(server->host);
        db.setPort(server->port);
        db.setUserName(server->user);
        db.setDatabaseName(server->database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        m_session = ServerSession::of(db);
        QVERIFY(m_session);
    }

    void cleanup()
    {
        m_session = nullptr;
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }

    void cleanupTestCase()
    {
        if (m_server.isRunning())
            m_server.dropDatabase(QStringLiteral("sessione"));
    }

    // A connection to the file has no session behind it.
    void noSessionBehindTheFile()
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "file");
        file.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(file.open());
        QVERIFY(!ServerSession::of(file));
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase("file");
        QVERIFY(!ServerSession::idle(nullptr));
        QVERIFY(!ServerSession::answers(nullptr));
        QSqlError error;
        QVERIFY(!ServerSession::run(nullptr, QStringLiteral("SELECT 1"), &error));
        QCOMPARE(error.type(), QSqlError::ConnectionError);
        QCOMPARE(error.databaseText(), QStringLiteral("Database non disponibile"));
    }

    // Idle only outside a transaction and with no statement of the driver under way.
    void idleOutsideTransactions()
    {
        QVERIFY(ServerSession::idle(m_session));
        QVERIFY(!ServerSession::busy(m_session));
        QVERIFY(ServerSession::answers(m_session));
        QSqlError error;
        QVERIFY(ServerSession::run(m_session, QStringLiteral("BEGIN"), &error));
        QVERIFY(!ServerSession::idle(m_session));
        QVERIFY(ServerSession::run(m_session, QStringLiteral("ROLLBACK"), &error));
        QVERIFY(ServerSession::idle(m_session));

        // The driver reads a statement's rows one by one: until then it stays under way.
        QSqlQuery query(QSqlDatabase::database(Name, false));
        query.setForwardOnly(true);
        QVERIFY(query.exec(QStringLiteral("SELECT generate_series(1, 5000)")));
        QVERIFY(query.next());
        QVERIFY(ServerSession::busy(m_session));
        QVERIFY(!ServerSession::idle(m_session));
        query.finish();
    }

    // Each cell as the driver would give it, NULL as no text at all, columns found in any case.
    void cellsAsTheDriverGivesThem()
    {
        QSqlError error;
        const ServerSession::Answer answer = ServerSession::run(
            m_session,
            QStringLiteral("SELECT 12::bigint AS intero, 7::smallint AS piccolo, 2.5::float8 AS "
                           "reale, 1.25::numeric AS decimale, 'Città'::text AS testo, "
                           "NULL::text AS vuoto, ''::text AS nulla"),
            &error);
        QVERIFY2(answer, qPrintable(error.text()));
        QVERIFY(ServerSession::hasRows(answer.get()));
        QCOMPARE(ServerSession::rowCount(answer.get()), 1);
        QCOMPARE(ServerSession::columnCount(answer.get()), 7);
        QCOMPARE(ServerSession::value(answer.get(), 0, 0), QVariant(qlonglong(12)));
        QCOMPARE(ServerSession::value(answer.get(), 0, 1), QVariant(qlonglong(7)));
        QCOMPARE(ServerSession::value(answer.get(), 0, 2), QVariant(2.5));
        QCOMPARE(ServerSession::value(answer.get(), 0, 3), QVariant(1.25));
        QCOMPARE(ServerSession::value(answer.get(), 0, 4), QVariant(QStringLiteral("Città")));
        QVERIFY(ServerSession::value(answer.get(), 0, 5).isNull());
        QCOMPARE(ServerSession::value(answer.get(), 0, 6), QVariant(QString("")));

        int length = -1;
        const char *city = ServerSession::text(answer.get(), 0, 4, &length);
        QCOMPARE(QByteArray(city, length), QStringLiteral("Città").toUtf8());
        QVERIFY(!ServerSession::text(answer.get(), 0, 5, &length));
        QCOMPARE(length, 0);
        // An empty text is a text, not NULL.
        QVERIFY(ServerSession::text(answer.get(), 0, 6, &length));
        QCOMPARE(length, 0);

        QCOMPARE(ServerSession::positions(answer.get(), {"TESTO", "assente", "Intero"}),
                 (std::vector<int>{4, -1, 0}));
    }

    // A statement that does something answers without rows; one that fails answers nothing and
    // reports the server's message and code as the driver would.
    void failuresAsTheDriverReportsThem()
    {
        QSqlError error;
        const ServerSession::Answer made = ServerSession::run(
            m_session, QStringLiteral("CREATE TEMPORARY TABLE prova (v text)"), &error);
        QVERIFY2(made, qPrintable(error.text()));
        QVERIFY(!ServerSession::hasRows(made.get()));

        QVERIFY(!ServerSession::run(m_session, QStringLiteral("SELECT FROM WHERE"), &error));
        QCOMPARE(error.type(), QSqlError::StatementError);
        QCOMPARE(error.nativeErrorCode(), QStringLiteral("42601"));
        QVERIFY2(error.databaseText().contains("syntax error"), qPrintable(error.databaseText()));

        QVERIFY(!ServerSession::run(m_session, QStringLiteral("SELECT * FROM nessuna"), &error));
        QCOMPARE(error.nativeErrorCode(), QStringLiteral("42P01"));
    }

    // Named values go as $n in one round trip: the same name is one value, a name that begins
    // another is its own, a missing or null value is NULL, a real number keeps its digits.
    void namedValuesReachTheServer()
    {
        const ServerSession::Numbered statement = ServerSession::numbered(
            QStringLiteral("SELECT :a::text AS a, :ab::text AS ab, :a::text AS again, "
                           "':a' AS quoted, :nessuno::text AS absent, :vuoto::text AS nul, "
                           ":reale::float8 AS reale"),
            {{":ab", QStringLiteral("due")},
             {":a", QStringLiteral("uno")},
             {":vuoto", QVariant()},
             {":reale", 0.1 + 0.2}});
        QSqlError error;
        const ServerSession::Answer answer = ServerSession::run(m_session, statement, &error);
        QVERIFY2(answer, qPrintable(error.text() + " / " + statement.text));
        QCOMPARE(ServerSession::value(answer.get(), 0, 0), QVariant(QStringLiteral("uno")));
        QCOMPARE(ServerSession::value(answer.get(), 0, 1), QVariant(QStringLiteral("due")));
        QCOMPARE(ServerSession::value(answer.get(), 0, 2), QVariant(QStringLiteral("uno")));
        QCOMPARE(ServerSession::value(answer.get(), 0, 3), QVariant(QStringLiteral(":a")));
        QVERIFY(ServerSession::value(answer.get(), 0, 4).isNull());
        QVERIFY(ServerSession::value(answer.get(), 0, 5).isNull());
        QCOMPARE(ServerSession::value(answer.get(), 0, 6).toDouble(), 0.1 + 0.2);
    }

    // A session the server ended is known lost once asked; its next statement fails as a
    // connection error.
    void sessionEndedByTheServer()
    {
        QSqlError error;
        const ServerSession::Answer pid =
            ServerSession::run(m_session, QStringLiteral("SELECT pg_backend_pid()"), &error);
        QVERIFY2(pid, qPrintable(error.text()));
        const qlonglong backend = ServerSession::value(pid.get(), 0, 0).toLongLong();
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(Name, "other");
            QVERIFY(other.open());
            QSqlQuery end(other);
            QVERIFY(end.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QVERIFY(!ServerSession::answers(m_session));
        QVERIFY(!ServerSession::idle(m_session));
        QVERIFY(!ServerSession::run(m_session, QStringLiteral("SELECT 1"), &error));
        QCOMPARE(error.type(), QSqlError::ConnectionError);
    }

private:
    static constexpr auto Name = "sessione";
    PrivateServer m_server;
    QString m_address;
    pg_conn *m_session = nullptr;
};

ZAMPALOG_TEST(ServerSessionTest)
#include "ServerSessionTest.moc"
