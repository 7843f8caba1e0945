/*
 * Runs the program's database code against a real PostgreSQL server and checks that it behaves as
 * on the SQLite file: tables, searches, order of text, numbering, backup and export. One private
 * server starts before the first test. A test that needs a database makes a ServerDatabase, after
 * which a plain Connection, the fixtures and the command line all reach it. Results are checked
 * through the stores, or from outside the program through ask() and session(), which use Qt
 * connections of their own. Two tests stop and restart the shared server and must leave it running
 * for the tests after them.
 */
#include "cli/CommandLine.h"
#include "core/ProgramVersion.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/ListRows.h"
#include "core/db/Schema.h"
#include "core/db/SchemaSteps.h"
#include "core/db/ServerSchema.h"
#include "core/safety/ServerBackup.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "core/stores/Patients.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A session of its own on the server, outside the program's connections (close it with
// QSqlDatabase::removeDatabase(name) once every copy is gone).
QSqlDatabase session(const QString &address, const QString &name)
{
    // The address must be one Engine::parse accepts, since the result is used without a check.
    // Going through the program's own parser means the test's session reaches the same host, port,
    // user and database as the program does.
    const std::optional<Engine::Server> server = Engine::parse(address);
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
    db.setHostName(server->host);
    db.setPort(server->port);
    db.setUserName(server->user);
    db.setDatabaseName(server->database);
    if (!db.open())
        TestSupport::fail("cannot reach the server: " + db.lastError().text());
    return db;
}

// A question asked straight of the server, outside the program's connections.
QVariant ask(const QString &address, const QString &sql)
{
    // The value is declared outside the block so that it outlives the connection. When the session
    // does not open, the statement fails or there is no row, it stays invalid and reads as 0 or as
    // empty text.
    QVariant value;
    {
        // The inner block ends the lives of the query and of this handle before removeDatabase()
        // runs, because Qt warns and breaks queries still in use when a connection is removed
        // under them. The name "direct" is free again after each call, so calls may follow one
        // another but not nest.
        QSqlDatabase db = session(address, "direct");
        if (db.isOpen()) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                TestSupport::fail(sql + ": " + query.lastError().text());
            else if (query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("direct");
    return value;
}

// Fills only what these tests look at and leaves the number to Invoices::store, which returns it.
Invoice invoiceOf(int year, double visit, const QString &client)
{
    Invoice invoice;
    invoice.year = year;
    invoice.visit = visit;
    // A visit of 50 gives a total of 61. storesOnTheServer() works out 0.3 * 1.22 again to check
    // the stored total, so the factor must change in both places together.
    invoice.total = visit * 1.22;
    invoice.date = "07/04/26";
    invoice.clientCode = client;
    invoice.paymentType = "Contanti";
    return invoice;
}

} // namespace

// The program's tables, stores and numbering on a PostgreSQL server of the test's own.
class ServerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, and a failure here keeps all of them from
    // running. No test therefore needs to check again that the server started.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    void tablesOnTheServer()
    {
        // The database starts without the program's tables: opening the first Connection is what
        // makes them, so the catalogue can be asked about them only after the block below.
        ServerDatabase database(m_server, "tables");
        QVERIFY2(database.isValid(), qPrintable(m_server.problem()));
        {
            Connection connection;
            QVERIFY(connection.isOpen());
            QCOMPARE(connection.database().driverName(), QString("QPSQL"));
        }
        // Joins a column's type and its identity flag into one text, such as "bigint/YES" for a
        // code the server numbers by itself. A table or column that does not exist gives no row,
        // hence an empty text that matches none of the expected values.
        const auto column = [&database](const QString &table, const QString &name) {
            return ask(database.address(),
                       QString("SELECT data_type || '/' || is_identity FROM "
                               "information_schema.columns WHERE table_name = '%1' AND "
                               "column_name = '%2'")
                           .arg(table, name))
                .toString();
        };
        QCOMPARE(column("anagrafica", "codice_cliente"), QString("bigint/YES"));
        QCOMPARE(column("animali", "codice_paziente"), QString("bigint/YES"));
        QCOMPARE(column("schedapaziente", "numeroscheda"), QString("bigint/YES"));
        // The catalogue is asked for exact names. This one keeps its capital and its accent, while
        // the other names checked here are stored in small letters.
        QCOMPARE(column("animali", "Età"), QString("text/NO"));
        QCOMPARE(column("fatture", "importo_visita"), QString("double precision/NO"));
        // The invoice number is not an identity column, because it starts again each year and the
        // program has to choose it. The rowid beside it is the one the server counts, and the
        // record browser moves along it.
        QCOMPARE(column("fatture", "numerofattura"), QString("bigint/NO"));
        QCOMPARE(column("fatture", "rowid"), QString("bigint/YES"));
        QCOMPARE(ask(database.address(), "SELECT versione FROM zampalog_versione").toInt(), 2);
        QCOMPARE(ask(database.address(), "SELECT revisione FROM zampalog_revisione").toInt(),
                 Schema::revision());
        // Asks for exactly one index of this name, so both a missing one and a second one in
        // another schema would show.
        QCOMPARE(ask(database.address(), "SELECT COUNT(*) FROM pg_indexes WHERE indexname = "
                                         "'anagrafica_cognome'")
                     .toInt(),
                 1);
        // A second desk opening the same database finds it current.
        Connection again;
        QVERIFY(again.isOpen());
    }

    // A session let go is taken by the next Connection, even with no screen open (unlike the
    // file's handle), unless the address changed or the server ended the session. Each case
    // makes the database afresh under the same name: its tables are made again, although this
    // run has checked a database of that name before.
    void releasedSessionIsKeptWhileItIsTheSame_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("screenOpen");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing") << "" << true << true;
        QTest::newRow("no screen open") << "" << false << true;
        QTest::newRow("another database") << "database" << true << false;
        QTest::newRow("session ended by the server") << "ended" << true << false;
        QTest::newRow("ended with no screen open") << "ended" << false << false;
    }
    // Each row lets a session go, changes something or nothing, and then sees whether the next
    // Connection gets the same one. Whatever the row, the next Connection must open, find its
    // tables and show no message.
    void releasedSessionIsKeptWhileItIsTheSame()
    {
        QFETCH(QString, change);
        QFETCH(bool, screenOpen);
        QFETCH(bool, kept);
        ServerDatabase database(m_server, "kept");
        QVERIFY(database.isValid());
        MessageLog log;
        // Held in an optional so that the screen's Connection, when the row asks for one, stays
        // open until the end of the test, across both the release and the next opening.
        std::optional<Connection> screen;
        if (screenOpen) {
            screen.emplace();
            QVERIFY(screen->isOpen());
        }
        QString released;
        qint64 session = 0;
        {
            // The block decides when the session is let go: its name and the server's process
            // number must be noted while it is open, since both are needed after it has closed.
            const Connection save;
            QVERIFY(save.isOpen());
            released = save.name();
            Query pid(save, "SELECT pg_backend_pid() AS pid");
            QVERIFY(pid.exec() && pid.next());
            session = pid.text("pid").toLongLong();
        }
        std::optional<ServerDatabase> other;
        if (change == "database") {
            other.emplace(m_server, "kept_other");
            QVERIFY(other->isValid());
        } else if (change == "ended") {
            // The server ends the session by its process number, asked from a separate connection.
            // The program is not told, so it has to find out for itself that the session it kept
            // is dead.
            ask(database.address(), QString("SELECT pg_terminate_backend(%1)").arg(session));
        }
        {
            const Connection next;
            QVERIFY(next.isOpen());
            // The same name means the session was taken again, a different name that another was
            // opened. The count that follows proves that the connection works and that the tables
            // are there, because a missing table would make the query fail.
            QCOMPARE(next.name() == released, kept);
            Query query(next, "SELECT COUNT(*) AS n FROM Anagrafica");
            QVERIFY(query.exec() && query.next());
            QCOMPARE(query.text("n"), QString("0"));
        }
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Builds the old tables by hand through ask(), before any Connection opens, then opens one and
    // checks that the old invoice is still readable and that what was missing has been added.
    void upgradeAddsWhatIsMissing()
    {
        ServerDatabase database(m_server, "upgrade");
        QVERIFY(database.isValid());
        // A database of an older program: no rate column, no recipients table, version 1.
        ask(database.address(),
            "CREATE TABLE fatture (anno_riferimento bigint NOT NULL, numerofattura bigint NOT "
            "NULL, importo_visita double precision, data_fattura text, codice_cliente text, "
            "UNIQUE (anno_riferimento, numerofattura))");
        // Invoice 7 of 2025 is the old data the upgrade must keep. It also sets the numbering, so
        // the next invoice stored for 2025 has to be 8.
        ask(database.address(), "INSERT INTO fatture VALUES (2025, 7, 100.5, '01/02/25', '3')");
        ask(database.address(), "CREATE TABLE zampalog_versione (versione integer NOT NULL)");
        ask(database.address(), "INSERT INTO zampalog_versione VALUES (1)");
        {
            Connection connection;
            QVERIFY(connection.isOpen());
            const std::optional<Invoice> old = Invoices::fetch(connection, 7, 2025);
            QVERIFY(old);
            QCOMPARE(*old->visit, 100.5);
            // The old table had no rate, so this is what an invoice from before the column reads
            // as after the upgrade.
            QCOMPARE(old->vatRate, 20);
            QCOMPARE(Invoices::store(connection, invoiceOf(2025, 10, "3")), qint64(8));
        }
        // Of the three columns counted, none was in the old table made above, so a result of 3
        // means the upgrade added them all.
        QCOMPARE(ask(database.address(), "SELECT COUNT(*) FROM information_schema.columns WHERE "
                                         "table_name = 'fatture' AND column_name IN "
                                         "('aliquota_iva', 'stato_fattura', 'rowid')")
                     .toInt(),
                 3);
        QCOMPARE(
            ask(database.address(), "SELECT COUNT(*) FROM destinatarifatturaelettronica").toInt(),
            0);
        QCOMPARE(ask(database.address(), "SELECT versione FROM zampalog_versione").toInt(), 2);
        // The upgrade records the schema revision together with the program's version, and both
        // are read back as one text with a slash between them.
        QCOMPARE(ask(database.address(), "SELECT revisione || '/' || versione_programma FROM "
                                         "zampalog_revisione")
                     .toString(),
                 QString("%1/%2").arg(Schema::revision()).arg(ProgramVersion::text()));
    }

    // A desk that reads a table (a long list open holds it until it is closed) keeps another
    // desk's upgrade of that table waiting for a while only: the upgrade then gives up with
    // "in use", changing nothing, instead of holding every other desk's reads behind it.
    void upgradeWaitsForReadersWithALimit()
    {
        ServerDatabase database(m_server, "upgrade_waits");
        QVERIFY(database.isValid());
        // Going through the program makes the tables, which the ALTER and the DROP below need. It
        // also puts a row in the table to be upgraded.
        Fixtures::client("Verdi", "Anna");
        // A database of an older program, before revisions were counted, without the column.
        ask(database.address(), "ALTER TABLE anagrafica DROP COLUMN e_mail");
        ask(database.address(), "DROP TABLE zampalog_revisione");
        const auto columns = [&database] {
            return ask(database.address(),
                       "SELECT COUNT(*) FROM information_schema.columns WHERE table_name = "
                       "'anagrafica' AND column_name = 'e_mail'")
                .toInt();
        };
        {
            QSqlDatabase reader = session(database.address(), "reader");
            QSqlQuery reading(reader);
            // A SELECT inside an open transaction keeps its lock on the table until the
            // transaction ends. Without BEGIN the lock would go as soon as the statement finished,
            // and the upgrade would have nothing to wait for.
            QVERIFY(reading.exec("BEGIN"));
            QVERIFY(reading.exec("SELECT COUNT(*) FROM anagrafica"));
            {
                QSqlDatabase upgrader = session(database.address(), "upgrader");
                // Called directly on a session of the test's own, so that the outcome and its
                // error code can be looked at. 55P03 is PostgreSQL's code for a lock that could
                // not be had, which tells this case from any other failure of the upgrade.
                const Schema::Outcome waited = Schema::upgrade(upgrader);
                QVERIFY(!waited.ok);
                QCOMPARE(waited.error.nativeErrorCode(), QString("55P03"));
                QVERIFY2(Engine::explained(waited.error)
                             .databaseText()
                             .startsWith("Il database è in uso da un'altra postazione"),
                         qPrintable(Engine::explained(waited.error).databaseText()));
                // Still no column: the upgrade that gave up left nothing half done. The reader
                // then ends its transaction, and the same upgrade on the same session goes
                // through, so the failed attempt did not leave that session unusable.
                QCOMPARE(columns(), 0);
                QVERIFY(reading.exec("ROLLBACK"));
                QVERIFY(Schema::upgrade(upgrader).ok);
            }
            QSqlDatabase::removeDatabase("upgrader");
        }
        QSqlDatabase::removeDatabase("reader");
        QCOMPARE(columns(), 1);
    }

    // Searches ignore letter case, accented capitals included, as on the file.
    void searchIgnoresCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "Rossi"
                              << "Rossi" << true;
        QTest::newRow("capitals") << "Rossi"
                                  << "ROSSI" << true;
        QTest::newRow("accented capital") << "Niccolò"
                                          << "NICCOLÒ" << true;
        QTest::newRow("accented small") << "SAVOIÀ"
                                        << "savoià" << true;
        QTest::newRow("apostrophe form") << "D_Angelo"
                                         << "d'angelo" << true;
        QTest::newRow("accent differs") << "Niccolo"
                                        << "Niccolò" << false;
        QTest::newRow("longer") << "Rossi"
                                << "Rossini" << false;
    }

    // Stores one client and looks for it by name and by surname, with the typed form of each row.
    // Both searches must agree on whether it is found.
    void searchIgnoresCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ServerDatabase database(m_server, "search");
        QVERIFY(database.isValid());
        Connection connection;
        Client client;
        client.surname = stored;
        client.firstName = "Anna";
        QCOMPARE(Clients::insert(connection, client), qint64(1));
        // Starts as true so that the call itself has to clear it. In the rows where nobody is
        // found this shows that "not found" is reported apart from "the query failed".
        bool failed = true;
        QCOMPARE(Clients::byName(connection, typed, "ANNA", &failed).has_value(), found);
        QVERIFY(!failed);
        QCOMPARE(Clients::bySurname(connection, typed).has_value(), found);
    }

    // Takes clients, patients and invoices through their stores in turn. The codes are fixed
    // numbers because the database is new: the first client gets 1 and the second 2, and the
    // patient and the invoices below refer to those codes.
    void storesOnTheServer()
    {
        ServerDatabase database(m_server, "stores");
        QVERIFY(database.isValid());
        Connection connection;
        Client client;
        client.surname = "Verdi";
        client.firstName = "Anna";
        QCOMPARE(Clients::insert(connection, client), qint64(1));
        client.surname = "bianchi";
        QCOMPARE(Clients::insert(connection, client), qint64(2));
        const std::vector<QStringList> list = Clients::wholeList(connection);
        QCOMPARE(list.size(), size_t(2));
        // In plain byte order "Verdi" would come first, since capitals precede small letters.
        // Finding client 2, "bianchi", at the top shows that the order ignores case.
        QCOMPARE(list[0].mid(0, 3), QStringList({"2", "bianchi", "Anna"}));

        Patient patient;
        patient.name = "Fido";
        patient.age = "3";
        patient.ownerCode = "1";
        const qint64 code = Patients::insert(connection, patient);
        QCOMPARE(code, qint64(1));
        // The update is given the code that insert() returned, so that it changes the row just
        // stored. The new age is then read back through the owner.
        patient.code = code;
        patient.age = "4";
        QCOMPARE(Patients::update(connection, patient), Outcome::Done);
        QCOMPARE(Patients::ofOwner(connection, "1").value(0).age, QString("4"));

        // Numbers per year; amounts come back as they were stored.
        QCOMPARE(Invoices::store(connection, invoiceOf(2026, 100.1, "1")), qint64(1));
        QCOMPARE(Invoices::store(connection, invoiceOf(2026, 0.3, "2")), qint64(2));
        QCOMPARE(Invoices::store(connection, invoiceOf(2027, 50, "1")), qint64(1));
        QCOMPARE(Invoices::nextNumber(connection, 2026), qint64(3));
        // The number comes before the year here and in cancel(), while the helper invoiceOf()
        // takes the year first. Swapped numbers would still compile and would simply look for
        // another invoice.
        const std::optional<Invoice> second = Invoices::fetch(connection, 2, 2026);
        QVERIFY(second);
        QCOMPARE(*second->visit, 0.3);
        QCOMPARE(*second->total, 0.3 * 1.22);
        // Client 1 has one invoice in 2026 and one in 2027, so the two counted here span both
        // years.
        QCOMPARE(Invoices::ofClient(connection, "1").size(), 2);

        // The record browser moves in storing order and writes named columns back.
        const auto first =
            Invoices::browse(connection, {"numerofattura"}, Invoices::Step::First, 0);
        QVERIFY(first);
        const auto next =
            Invoices::browse(connection, {"numerofattura"}, Invoices::Step::Next, first->rowid);
        QVERIFY(next);
        // From the first invoice stored, the next step leads to number 2 of 2026. Storing order is
        // what counts, as number 1 of 2027 was stored after it.
        QCOMPARE(next->values.value(0).toLongLong(), qint64(2));
        QVERIFY(Invoices::update(connection, next->rowid, {{"Importo_visita", 12.5}}));
        QCOMPARE(*Invoices::fetch(connection, 2, 2026)->visit, 12.5);
        QVERIFY(Invoices::cancel(connection, 1, 2027));
        // A cancelled invoice stays in the register and can still be fetched; only its state tells
        // it apart.
        QCOMPARE(Invoices::fetch(connection, 1, 2027)->state, QString("Annullata"));
    }

    // The long lists on the server are read whole, in the same order and with the same
    // totals as the whole register.
    void listsOnTheServer()
    {
        ServerDatabase database(m_server, "lists");
        QVERIFY(database.isValid());
        Connection connection;
        Client client;
        // "bianchi" and "Bianchi" are equal once case is ignored, so the row by row comparison
        // below also checks that both ways of reading the list settle such a tie consistently.
        for (const QString surname : {"Verdi", "bianchi", "Rossi", "Bianchi"}) {
            client.surname = surname;
            QVERIFY(Clients::insert(connection, client) > 0);
        }
        Patient patient;
        for (const QString name : {"Fido", "Birba", "Argo"}) {
            patient.name = name;
            QVERIFY(Patients::insert(connection, patient) > 0);
        }
        QCOMPARE(Invoices::store(connection, invoiceOf(2026, 100.1, "1")), qint64(1));
        QCOMPARE(Invoices::store(connection, invoiceOf(2026, 0.3, "2")), qint64(2));
        QVERIFY(Invoices::cancel(connection, 1, 2026));

        std::vector<QStringList> clients = Clients::wholeList(connection);
        // The client list for the screen runs the opposite way from wholeList(), so one of them is
        // turned round before comparing. The patients need no such step: theirs runs from "Argo"
        // to "Fido".
        std::reverse(clients.begin(), clients.end());
        const std::unique_ptr<ListRows> clientRows = Clients::listRows();
        QVERIFY(clientRows);
        QCOMPARE(clientRows->size(), 4);
        for (qsizetype row = 0; row < 4; ++row)
            QCOMPARE(clientRows->row(row), clients[static_cast<std::size_t>(row)]);
        QCOMPARE(clientRows->cell(0, 1), QString("Verdi"));

        const std::unique_ptr<ListRows> patientRows = Patients::listRows();
        QVERIFY(patientRows);
        QCOMPARE(patientRows->size(), 3);
        QCOMPARE(patientRows->cell(0, 1), QString("Argo"));
        QCOMPARE(patientRows->cell(2, 1), QString("Fido"));
        const std::unique_ptr<ListRows> found = Patients::byNameRows("FIDO");
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->cell(0, 1), QString("Fido"));

        const std::optional<Invoices::Register> whole = Invoices::wholeRegister(connection);
        const std::optional<Invoices::RegisterList> list = Invoices::registerList();
        QVERIFY(whole && list && list->rows);
        QCOMPARE(list->rows->size(), 2);
        // The register on the screen is also the reverse of the whole one, so with two invoices
        // row 0 is compared with row 1 and the other way round.
        QCOMPARE(list->rows->row(0), whole->rows.row(1));
        QCOMPARE(list->rows->row(1), whole->rows.row(0));
        QCOMPARE(list->issued, whole->issued);
        QCOMPARE(list->cancelled, whole->cancelled);
        // Two totals of zero would also be equal. The invoice cancelled above makes this one
        // positive, so the comparison of the totals means something.
        QVERIFY(list->cancelled > 0);
    }

    // Statements written as for SQLite read the same rows on the server: names in any letter
    // case, quoted or not; a row inserted with an empty code; lists of text in SQLite's order,
    // accented capitals after every plain letter, a missing value before them all.
    void statementsWrittenForTheFile()
    {
        ServerDatabase database(m_server, "file_habits");
        QVERIFY(database.isValid());
        MessageLog log;
        for (const char *surname : {"Zeta", "ÈRCOLI", "bianchi", "Rossi", "d_amico", "Éva"})
            TestDb::exec("INSERT INTO Anagrafica (Codice_cliente, \"Cognome\", NOME) "
                         "VALUES (NULL, ?, 'Anna')",
                         {QString::fromUtf8(surname)});
        // Six rows went in with an empty code, so the highest is 6: the server numbered each of
        // them instead of storing or refusing the NULL.
        QCOMPARE(TestDb::scalar("SELECT MAX(\"CODICE_CLIENTE\") FROM \"anagrafica\"").toInt(), 6);
        // A code given is kept, and the next empty one follows the counter.
        TestDb::exec("INSERT INTO Anagrafica (Codice_cliente, cognome) VALUES (40, 'Verdi')");
        // This client has no surname at all. It is the missing value that must come first in the
        // list below.
        TestDb::exec("INSERT INTO Anagrafica (nome) VALUES ('Senza cognome')");
        QCOMPARE(
            TestDb::scalar("SELECT cognome FROM Anagrafica WHERE Codice_cliente = 40").toString(),
            QString("Verdi"));
        TestDb::exec(
            "INSERT INTO Animali (Codice_paziente, Nome, \"Età\") VALUES (NULL, 'Fido', '3')");
        QCOMPARE(TestDb::scalar("SELECT Codice_paziente FROM Animali WHERE Nome = 'fido'").toInt(),
                 1);

        const Connection connection;
        QStringList surnames;
        for (const QStringList &row : Clients::wholeList(connection))
            surnames << row.at(1);
        // Eight clients: the six of the loop, "Verdi" and the one without a surname. The two
        // accented names follow "Zeta" because their first letters are beyond the plain alphabet,
        // and È comes before É in Unicode.
        QCOMPARE(surnames, QStringList({"", "bianchi", "d_amico", "Rossi", "Verdi", "Zeta",
                                        "ÈRCOLI", "Éva"}));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Pairs a statement as the program writes it with the text the server must receive. Text
    // columns get a sort key and a place for missing values; code columns and rowid are left
    // alone.
    void orderOfTextAsOnTheFile_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("onTheServer");
        // Lowering under the "C" collation and sorting by bytes gives the same order whatever
        // language the server was set up with. For the surname the key becomes lower(cognome
        // COLLATE "C") COLLATE "C".
        const QString key = R"(lower(%1 COLLATE "C") COLLATE "C")";
        QTest::newRow("text column")
            << "SELECT * FROM Anagrafica order by cognome"
            << "SELECT * FROM Anagrafica order by " + key.arg("cognome") + " NULLS FIRST";
        // PostgreSQL takes a missing value as larger than the rest, SQLite as smaller. Hence NULLS
        // LAST on the descending column and NULLS FIRST on the ascending one. Each column of the
        // ORDER BY is treated separately, and the LIMIT after them must survive.
        QTest::newRow("direction and limit")
            << "SELECT Nome FROM Animali ORDER BY Nome DESC, \"Età\" LIMIT 3"
            << "SELECT Nome FROM Animali ORDER BY " + key.arg("Nome") + " DESC NULLS LAST, " +
                   key.arg("\"Età\"") + " NULLS FIRST LIMIT 3";
        QTest::newRow("code") << "SELECT * FROM Anagrafica ORDER BY Codice_cliente"
                              << "SELECT * FROM Anagrafica ORDER BY Codice_cliente";
        QTest::newRow("expression") << "SELECT * FROM Fatture ORDER BY rowid"
                                    << "SELECT * FROM Fatture ORDER BY rowid";
        // Double quotes around a name have it folded to small letters, but the one inside the
        // single-quoted value is data. The rewriting has to tell the two apart, or the comparison
        // would look for another state.
        QTest::newRow("quoted name folded, value kept")
            << R"(SELECT "Importo_Chirurgia" FROM Fatture WHERE stato_fattura = 'A"B')"
            << R"(SELECT "importo_chirurgia" FROM Fatture WHERE stato_fattura = 'A"B')";
    }

    // Compares text with text and opens no connection.
    void orderOfTextAsOnTheFile()
    {
        QFETCH(QString, sql);
        QFETCH(QString, onTheServer);
        QCOMPARE(ServerSchema::statement(sql), onTheServer);
    }

    // A server restarted in the middle of a session: the action in hand fails with a message
    // that says so, and the next one works on a new connection.
    void lostConnectionReconnects()
    {
        ServerDatabase database(m_server, "restart");
        QVERIFY(database.isValid());
        Connection connection;
        Client client;
        client.surname = "Verdi";
        QCOMPARE(Clients::insert(connection, client), qint64(1));

        // Both steps belong together, because the server is shared and the later tests need it up
        // again. The Connection above stays open all the while, so it is left holding a session
        // that no longer exists.
        QVERIFY(m_server.stop());
        QVERIFY2(m_server.restart(), qPrintable(m_server.problem()));
        {
            MessageLog log;
            bool failed = false;
            QVERIFY(!Clients::byCode(connection, 1, &failed));
            QVERIFY(failed);
            const QList<Message> messages = log.take();
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].title, QString("ERRORE"));
            QVERIFY2(messages[0].text.startsWith("Connessione al server del database persa"),
                     qPrintable(messages[0].text));
        }
        // The same Connection object is asked again, and the flag starts as true so that a
        // successful call must clear it. The client stored before the restart has to be there
        // still.
        bool failed = true;
        const std::optional<Client> again = Clients::byCode(connection, 1, &failed);
        QVERIFY(!failed);
        QVERIFY(again);
        QCOMPARE(again->surname, QString("Verdi"));
    }

    // A long list open when the server restarts: the rows not read yet show empty and the list
    // keeps its length, one message (once the paint is over) says the connection was lost, and
    // the next list reads everything again.
    void listOpenWhileTheServerRestarts()
    {
        ServerDatabase database(m_server, "restart_list");
        QVERIFY(database.isValid());
        const Connection connection;
        Client client;
        for (int i = 0; i < 12; ++i) {
            // Two digits with a leading zero make the order of the text the order of the numbers,
            // from "Rossi 00" to "Rossi 11". The list shows them from the last to the first.
            client.surname = QString("Rossi %1").arg(i, 2, 10, QChar('0'));
            QVERIFY(Clients::insert(connection, client) > 0);
        }
        constexpr ListRows::Sizes smallBlocks{4, 3, 0};
        std::unique_ptr<ListRows> list = Clients::listRows(smallBlocks);
        // The test depends on the list reading its rows on demand. If all twelve were in memory
        // already, the restart would go unnoticed and row 11 would still show its surname.
        QVERIFY(list && list->onDemand());
        QCOMPARE(list->cell(0, 1), QString("Rossi 11"));

        QVERIFY(m_server.stop());
        QVERIFY2(m_server.restart(), qPrintable(m_server.problem()));
        {
            MessageLog log;
            QCOMPARE(list->cell(11, 1), QString());
            QCOMPARE(list->size(), 12);
            // Nothing may be shown while a cell is being read, as that happens during painting.
            // The message waits for the event loop, which processEvents() runs here by hand.
            QVERIFY(log.take().isEmpty());
            QCoreApplication::processEvents();
            const QList<Message> messages = log.take();
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].title, QString("ERRORE"));
            QVERIFY2(messages[0].text.startsWith("Connessione al server del database persa"),
                     qPrintable(messages[0].text));
            // Another unread row after the loss: it shows empty too, but no second message may
            // follow, or scrolling the list would bring up one for each block.
            QCOMPARE(list->cell(7, 1), QString());
            QCoreApplication::processEvents();
            QCOMPARE(log.takeSummary(), QStringList());
        }
        list = Clients::listRows(smallBlocks);
        QVERIFY(list);
        QCOMPARE(list->cell(11, 1), QString("Rossi 00"));
        QCOMPARE(list->cell(0, 1), QString("Rossi 11"));
    }

    // A server that cannot be reached: an Italian message, not an empty screen.
    void unreachableServerIsReported()
    {
        // Points the program at a port where no server is expected. This relies on the private
        // server's address containing 5432; with another port the replacement would change nothing
        // and the address would still lead to the running server.
        ScopedEnvironment address(Engine::AddressVariable,
                                  m_server.address("zampalog").replace("5432", "5999").toUtf8());
        MessageLog log;
        Connection connection;
        QVERIFY(!connection.isOpen());
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith("Connessione al server del database persa o "
                                             "impossibile"),
                 qPrintable(messages[0].text));
    }

    // An unknown user and a missing database are each told as such.
    void refusalsAreToldApart_data()
    {
        QTest::addColumn<bool>("unknownUser");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown user") << true << "non conosce l'utente ospite";
        QTest::newRow("missing database") << false << "non esiste sul server";
    }

    // Only one thing is wrong in each row: either the user in the address or the name of the
    // database. The message must therefore name the right cause and not just say that the
    // connection failed.
    void refusalsAreToldApart()
    {
        QFETCH(bool, unknownUser);
        QFETCH(QString, said);
        QString named = m_server.address(unknownUser ? "zampalog" : "manca_del_tutto");
        // The user is swapped by replacing the start of the address, so this depends on the
        // private server's address beginning with the postgres user.
        if (unknownUser)
            named.replace("postgresql://postgres@", "postgresql://ospite@");
        ScopedEnvironment address(Engine::AddressVariable, named.toUtf8());
        MessageLog log;
        Connection connection;
        QVERIFY(!connection.isOpen());
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains(said), qPrintable(messages[0].text));
    }

    // --backup and --restore on a server, through pg_dump and pg_restore.
    void backupAndRestoreOnTheServer()
    {
        WorkFolder folder;
        ServerDatabase database(m_server, "copie");
        QVERIFY(database.isValid());
        Fixtures::client("Verdi", "Anna");
        // Puts the program's name in front, as on a real command line. An empty result means that
        // no command was run; it becomes -1, which matches neither the success (0) nor the failure
        // (1) expected below.
        const auto run = [](const QStringList &arguments) {
            return CommandLine::run(QStringList{"zampalog"} + arguments).value_or(-1);
        };
        QCOMPARE(run({"--backup", folder.filePath("copie")}), 0);
        const QStringList copies = QDir(folder.filePath("copie")).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.first().startsWith("copie-") && copies.first().endsWith(".dump"),
                 qPrintable(copies.first()));
        // The mask takes in the read, write and execute bits of the group and of everyone else.
        // None may be set, because the copy holds the clients' data.
        QCOMPARE(QFileInfo(folder.filePath("copie/" + copies.first())).permissions() & 0x0077,
                 QFile::Permissions());

        // The table is changed both ways after the copy: Verdi is removed and Rossi added. Getting
        // back "Verdi" alone shows that the restore replaces the contents and does not merge them.
        TestDb::exec("DELETE FROM Anagrafica");
        Fixtures::client("Rossi", "Ugo");
        QCOMPARE(run({"--restore", folder.filePath("copie/" + copies.first())}), 0);
        QCOMPARE(TestDb::scalar("SELECT string_agg(cognome, ',') FROM Anagrafica").toString(),
                 QString("Verdi"));
        // A file that is no copy changes nothing.
        QFile broken(folder.filePath("rotto.dump"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("niente");
        broken.close();
        QCOMPARE(run({"--restore", broken.fileName()}), 1);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 1);

        // A list open at a desk holds its table: the restore gives up after a while, says why
        // and changes nothing; once the list is closed it goes through.
        Fixtures::client("Rossi", "Ugo");
        std::unique_ptr<ListRows> list = Clients::listRows(ListRows::Sizes{4, 3, 0});
        QVERIFY(list && list->onDemand());
        // Called directly and not through the command line, because the exit code would not tell
        // the reason for the refusal.
        const ServerBackup::Result refused =
            ServerBackup::restore(folder.filePath("copie/" + copies.first()));
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains("il database è in uso da un'altra postazione"),
                 qPrintable(refused.error));
        QVERIFY2(refused.error.contains("Il database non è stato modificato"),
                 qPrintable(refused.error));
        // Verdi and the Rossi added just above are both still there. Once the list is closed the
        // same copy goes through and leaves one client, as it was taken when there was only Verdi.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 2);
        list.reset();
        QVERIFY2(ServerBackup::restore(folder.filePath("copie/" + copies.first())).ok,
                 "the restore after the list was closed");
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 1);
    }

    // --export on a server writes the very files it writes from the SQLite file with the same
    // rows: tables, column names and order, storing order, text, empty values and numbers.
    void exportAsFromTheFile()
    {
        // Puts the same rows in whichever database is current, chosen to be hard to export:
        // quotes, a comma and a line break inside values, a missing value, a very large number,
        // and invoice 2 stored before invoice 1 so that storing order shows.
        const auto fill = [] {
            TestDb::exec("INSERT INTO Anagrafica (cognome, nome, indirizzo, citta) VALUES "
                         "('D_Angelo', 'Niccolò', 'Via \"Roma\", 3', ?)",
                         {QString("Forlì\nCesena")});
            Fixtures::client("Bianchi", "Anna");
            Fixtures::patient("Fido", 2);
            Fixtures::invoice({2026, 2, 122, "07/04/26", "Attiva", "1"});
            // In binary 0.1 + 0.2 is slightly more than 0.3. The file must say 0.3 from both
            // databases, so the extra digits must not appear in either export.
            Fixtures::invoice({2026, 1, 0.1 + 0.2, "06/04/26", "Annullata", "2"});
            TestDb::exec("UPDATE Fatture SET Importo_chirurgia = 1e20, importo_terapia = 12.5 "
                         "WHERE numerofattura = 1");
            TestDb::exec("INSERT INTO Numerazione (anno_riferimento, numero_fattura) VALUES "
                         "(2026, 2)");
            TestDb::exec("INSERT INTO Richiami (Codice_paziente, Codice_cliente, tipo_richiamo, "
                         "data_scadenza, giorno_scadenza, stato_richiamo, numero_avvisi) VALUES "
                         "(1, 2, 'Vaccino', '07/04/27', 20270407, 'da avvisare', 0)");
            // No columns are named, so the values go in by position and the table must have its
            // columns in the same order on the server as in the file.
            TestDb::exec("INSERT INTO FattureElettroniche VALUES (3, 2026, 2, "
                         "'ITBNCLCU70A01H501O_00003.xml', 'TD04')");
        };
        const auto exported = [](const QString &folder) {
            QCOMPARE(CommandLine::run({"zampalog", "--export", folder}).value_or(-1), 0);
        };
        // Reads a whole folder into memory as bytes by file name, so that even a difference in
        // line ends or encoding would count.
        const auto filesOf = [](const QString &folder) {
            QMap<QString, QByteArray> files;
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                QFile file(QDir(folder).filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    files.insert(name, file.readAll());
            }
            return files;
        };
        WorkFolder folder;
        QMap<QString, QByteArray> fromTheFile;
        {
            // The scope closes before the server's database is made, so that this address holds
            // for the first export only.
            const ScopedEnvironment file(Engine::AddressVariable, "");
            fill();
            exported(folder.filePath("file"));
            fromTheFile = filesOf(folder.filePath("file"));
        }
        ServerDatabase database(m_server, "esporta");
        QVERIFY(database.isValid());
        fill();
        exported(folder.filePath("server"));
        const QMap<QString, QByteArray> fromTheServer = filesOf(folder.filePath("server"));
        // The names are compared first. The loop below goes through the files of the first export
        // only, so a file written by the server alone would otherwise pass unseen.
        QCOMPARE(fromTheServer.keys(), fromTheFile.keys());
        // These two checks look for known values in the export from the file, since two exports
        // both lacking the rows would also be equal.
        QVERIFY(fromTheFile.value("Fatture.csv").contains(",0.3,"));
        QVERIFY(fromTheFile.value("FattureElettroniche.csv").contains("_00003.xml"));
        for (auto it = fromTheFile.cbegin(); it != fromTheFile.cend(); ++it)
            QCOMPARE(fromTheServer.value(it.key()), it.value());
    }

private:
    // One server serves the whole run, as starting it for each test would be slow. The tests are
    // kept apart by their databases, not by the server, so whatever is done to the server itself
    // reaches the tests that follow.
    PrivateServer m_server;
};

ZAMPALOG_TEST(ServerTest)
#include "ServerTest.moc"
