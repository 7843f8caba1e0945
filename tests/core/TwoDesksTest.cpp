/*
 * Makes two processes store clients, cards and invoices in one database at once, then checks from
 * the parent that nothing was lost or numbered twice. The parent starts the private server,
 * creates the database and its tables, and runs its own executable twice with the argument
 * DeskWorker. The desk number reaches the child through ZAMPALOG_DESK and the outcome comes back
 * as the exit code. PerDesk ties both sides together: 2 * 150 makes 300 expected rows.
 */
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/stores/RecordCards.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <array>

namespace {

constexpr int PerDesk = 150;

} // namespace

// One desk of TwoDesksTest, run in a process of its own: stores a client, a record card and an
// invoice for that client, PerDesk times, on the database of ZAMPALOG_DATABASE.
class DeskWorker : public QObject
{
    Q_OBJECT

private slots:
    void storeMany()
    {
        const QString desk = qEnvironmentVariable("ZAMPALOG_DESK");
        QVERIFY(!desk.isEmpty());
        // The connection belongs to this process, so the two desks meet in the database and share
        // nothing in memory.
        Connection connection;
        QVERIFY(connection.isOpen());
        for (int i = 0; i < PerDesk; ++i) {
            Client client;
            client.surname = QString("Banco%1").arg(desk);
            client.firstName = QString::number(i);
            // The new code links card and invoice to this client, so 300 rounds must give 300
            // different codes among the invoices.
            const qint64 code = Clients::insert(connection, client);
            QVERIFY(code > 0);
            RecordCard card;
            card.clientCode = QString::number(code);
            card.patientName = "Fido";
            card.recentHistory = QString("%1-%2").arg(desk).arg(i);
            QVERIFY(RecordCards::insert(connection, card) > 0);
            Invoice invoice;
            invoice.year = 2026;
            invoice.visit = 100;
            invoice.total = 122;
            invoice.date = "14/12/26";
            invoice.clientCode = QString::number(code);
            invoice.paymentType = "Contanti";
            QVERIFY(Invoices::store(connection, invoice) > 0);
        }
    }
};

// Two desks saving at the same moment on one server: every invoice number of the year once,
// none missing, and every client, card and invoice kept.
class TwoDesksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    void twoDesksSaveTogether()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "desks");
        QVERIFY(database.isValid());
        {
            Connection first; // the tables, before both desks start
            QVERIFY(first.isOpen());
        }
        // Declared after the database, so an early return from a failed check destroys the
        // processes, killing those still running, before the database object goes.
        std::array<QProcess, 2> desks;
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ZAMPALOG_DESK", QString::number(i + 1));
            desks[i].setProcessEnvironment(environment);
            desks[i].setProcessChannelMode(QProcess::MergedChannels);
            // start() does not wait for the child to end, which lets the second desk run beside
            // the first.
            desks[i].start(QCoreApplication::applicationFilePath(), {"DeskWorker"});
        }
        for (QProcess &desk : desks) {
            QVERIFY(desk.waitForFinished(300000));
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     desk.readAll().constData());
        }

        // Sorted by number, row i must hold i + 1. If 7 were missing, row 6 would hold 8; if 7
        // came twice, row 7 would hold 7 where 8 is due.
        const QList<QVariantMap> numbers =
            TestDb::rows("SELECT numerofattura, Codice_cliente FROM Fatture WHERE "
                         "anno_riferimento = 2026 ORDER BY numerofattura");
        QCOMPARE(numbers.size(), 2 * PerDesk);
        QSet<QString> clients;
        for (int i = 0; i < numbers.size(); ++i) {
            QCOMPARE(numbers[i].value("numerofattura").toLongLong(), qint64(i + 1));
            clients.insert(numbers[i].value("Codice_cliente").toString());
        }
        QCOMPARE(clients.size(), 2 * PerDesk);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 2 * PerDesk);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM SchedaPaziente").toInt(), 2 * PerDesk);
        // The year's counter must stand at the last number given out, 300, in a single row, even
        // though both desks may ask for the year's first number together.
        QCOMPARE(TestDb::scalar("SELECT numero_fattura FROM Numerazione WHERE "
                                "anno_riferimento = 2026")
                     .toInt(),
                 2 * PerDesk);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 1);
    }

private:
    PrivateServer m_server;
};

ZAMPALOG_HIDDEN_TEST(DeskWorker)
ZAMPALOG_TEST(TwoDesksTest)
#include "TwoDesksTest.moc"
