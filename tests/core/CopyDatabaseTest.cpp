/*
 * Runs the database copy between a SQLite file and a PostgreSQL server in each direction, through
 * the command line and through DatabaseCopy::copy, and checks what arrives, what is printed and
 * what a refused copy leaves. The test helpers read and write the database of the moment: an empty
 * Engine::AddressVariable selects the local file, and a ServerDatabase, once made, becomes the one
 * in use until its scope ends. So a test first makes its WorkFolder, fills the file inside a short
 * block, then makes the server database. The scopes decide which side a query reaches.
 */
#include "cli/CommandLine.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/safety/DatabaseCopy.h"
#include "core/stores/Clients.h"
#include "core/stores/Invoices.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/PrivateServer.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every row of every table as text, from the database of the moment.
QStringList everything()
{
    QStringList lines;
    // Only the declared tables are read. The login in Accesso is not among them, so a test that
    // cares about it must compare it separately.
    for (const Schema::Table &table : Schema::declaredTables()) {
        for (const QVariantMap &row : TestDb::rows(QString("SELECT * FROM %1").arg(table.name))) {
            // Names in lower case: a row from the server has each under its two spellings.
            QMap<QString, QString> columns;
            // The map sorts the columns by name, so the two engines may return them in any order.
            // A null becomes "NULL" while an empty text leaves nothing after the equals sign, so a
            // copy that confused the two would show up.
            for (auto it = row.begin(); it != row.end(); ++it)
                if (it.key().toLower() != "rowid")
                    columns.insert(it.key().toLower(),
                                   it.value().isNull() ? "NULL" : it.value().toString());
            QStringList values;
            for (auto it = columns.begin(); it != columns.end(); ++it)
                values << it.key() + "=" + it.value();
            lines << table.name + ": " + values.join(" ");
        }
    }
    // Sorted because the SELECT asks for no order: two databases with the same rows give equal
    // lists however each engine returns them.
    lines.sort();
    return lines;
}

// A single desk's file with a row in every table, a deleted last client (its code is not given
// out again) and invoices of two years.
void fillFile()
{
    // Needs an empty database: the three clients take the codes 1, 2 and 3 in this order, and the
    // rows below refer to 1 and 2 by number.
    Fixtures::client("Niccolò", "Anna");
    Fixtures::client("D_Angelo", "Luca", {{"citta", "Roma"}});
    Fixtures::client("Verdi", "Ugo");
    TestDb::exec("DELETE FROM Anagrafica WHERE Codice_cliente = 3");
    Fixtures::patient("Fido", 1);
    // Number 1 is used in both 2025 and 2026, so an invoice is told apart only by year and number
    // together.
    Fixtures::invoice({2025, 1, 122, "01/02/25", "Attiva", "1"});
    Fixtures::invoice({2026, 1, 61.5, "07/04/26", "Annullata", "2"});
    // 0.1 has no exact binary form: an amount narrowed to single precision on the way would come
    // out with other digits and fail the comparison.
    Fixtures::invoice({2026, 2, 0.1, "08/04/26", "Attiva", "2"});
    // The last number given in each year. With 2 stored for 2026, the next invoice must be number
    // 3 on either side of the copy. The values go in by position, so a change in the order of the
    // columns must be followed here.
    TestDb::exec("INSERT INTO Numerazione VALUES (2025, 1), (2026, 2)");
    TestDb::exec("INSERT INTO Farmaci VALUES ('Antibiotico', '2', '07/04/26', '12,50', 1)");
    TestDb::exec("INSERT INTO Agendanote (Tipo_nota, data_nota, Testo_nota) VALUES "
                 "('Visita', '07/04/26', 'Richiamo')");
    TestDb::exec("INSERT INTO SchedaPaziente (Codice_cliente, NomePaziente, Terapia) VALUES "
                 "('1', 'Fido', 'Riposo')");
    // The null in the last column checks that a missing value crosses as null and not as an empty
    // text.
    TestDb::exec("INSERT INTO DestinatariFatturaElettronica VALUES (2, 'ABC1234', NULL)");
    TestDb::exec("INSERT INTO Richiami (Codice_paziente, Codice_cliente, tipo_richiamo, "
                 "descrizione, data_scadenza, giorno_scadenza, stato_richiamo, numero_avvisi, "
                 "data_ultimo_avviso, canale_ultimo_avviso) VALUES (1, 1, 'Vaccino', "
                 "'Polivalente', '07/04/27', 20270407, 'avvisato', 1, '01/04/27', 'e-mail')");
    TestDb::exec("INSERT INTO NoteDiCredito (anno_riferimento, numero_nota, data_nota, "
                 "anno_fattura, numero_fattura, Importo_visita, totale_complessivo, causale) "
                 "VALUES (2026, 1, '09/04/26', 2026, 2, 0.1, 0.1, 'Reso')");
    TestDb::exec("INSERT INTO FattureElettroniche VALUES (7, 2026, 2, "
                 "'ITBNCLCU70A01H501O_00007.xml', 'TD04')");
    TestDb::exec("INSERT INTO DatiStudio (chiave, valore) VALUES ('cognome', 'Bianchi'), "
                 "('regime_fiscale', 'RF19')");
    // Codes with a leading zero, such as 08012345000011, must stay texts: passed through a number
    // they would lose it.
    TestDb::exec("INSERT INTO CatalogoFarmaci (codice_aic, codice_gtin, medicinale_veterinario, "
                 "descrizione_confezione, data_fine_commercializzazione, ritirato) VALUES "
                 "('104512018', '08012345000011', 'AMOXIVET 250 mg', '10 compresse', "
                 "'2020-12-31', 1)");
    TestDb::exec("INSERT INTO MovimentiFarmaci (codice_aic, lotto, scadenza, tipo_movimento, "
                 "confezioni, fornitore, giorno, utente, registrato_il) VALUES ('104512018', "
                 "'AB123', '2027-06-30', 'Carico', 10, 'Grossista', '2026-04-07', 'Medico', "
                 "'2026-04-07 09:30')");
    TestDb::exec("INSERT INTO ElenchiREV (elenco, dal, al, fatto_il, utente) VALUES ('Scarico "
                 "settimanale', '2026-04-01', '2026-04-07', '2026-04-07 10:00', 'Medico')");
    // The prescription's PIN goes with the data to the other database.
    TestDb::exec("INSERT INTO Ricette (Codice_paziente, Codice_cliente, numero_scheda, "
                 "numero_ricetta, pin, giorno, utente) VALUES (1, 1, 1, '1234567890123', "
                 "'4817', '2026-04-07', 'Medico')");
    // Refers to the prescription just above by code 1, the first that an empty table gives out, so
    // the two inserts must keep this order.
    TestDb::exec("INSERT INTO RigheRicetta (codice_ricetta, codice_aic, confezioni, posologia, "
                 "durata) VALUES (1, '104512018', 2, '1 compressa ogni 12 ore', '7 giorni')");
}

} // namespace

// zampalog --copy-database: a single desk's file onto a server and back, all or nothing.
class CopyDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If the server does not start, Qt Test skips the others instead
    // of letting each fail on its own.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.problem())); }

    // Goes file, server, file again. Between the two copies a client is added on the server, so
    // the way back carries rows the first file never had.
    void fileToServerAndBack()
    {
        WorkFolder folder;
        QStringList original;
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            fillFile();
            original = everything();
        }
        // The sum of the rows from fillFile: 2 clients, 1 patient, 3 invoices, 2 counters, 2 of
        // the clinic's data and 1 in each of the other 12 tables. A table added there changes this
        // number.
        QCOMPARE(original.size(), 22);
        // The login goes with the data.
        const QString login = "utente=Medico hash=$argon2id$v=19$m=65536,t=2,p=1$prova";
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            TestDb::exec("INSERT INTO Accesso VALUES (1, 'Medico', '$argon2id$v=19$m=65536,t=2,"
                         "p=1$prova')");
        }
        // Reads the database in use when it is called, so the same lambda serves both sides. With
        // no row or several it returns their count, such as "0 righe", which then appears in the
        // failure message.
        const auto storedLogin = [] {
            const QList<QVariantMap> rows = TestDb::rows("SELECT utente, hash FROM Accesso");
            return rows.size() == 1 ? "utente=" + rows[0].value("utente").toString() +
                                          " hash=" + rows[0].value("hash").toString()
                                    : QString::number(rows.size()) + " righe";
        };
        // From here the helpers work on the server, as the blocks that selected the file have
        // ended.
        ServerDatabase database(m_server, "copia");
        QVERIFY(database.isValid());
        QCOMPARE(CommandLine::run(
                     {"zampalog", "--copy-database", "prova97_2.sqlite", database.address()}),
                 std::optional<int>(0));
        QCOMPARE(everything(), original);
        QCOMPARE(storedLogin(), login);
        {
            Connection connection;
            // Codes and counters go on from where the file left them.
            Client client;
            client.surname = "Neri";
            // Code 3 belonged to the deleted client, so the next is 4. A counter rebuilt from the
            // highest code left, 2, would give 3 again.
            QCOMPARE(Clients::insert(connection, client), qint64(4));
            QCOMPARE(Invoices::nextNumber(connection, 2026), qint64(3));
            // The capital accented letter must match the stored small one on the server too, so
            // ignoring case cannot stop at the ASCII letters.
            QCOMPARE(Clients::bySurname(connection, "NICCOLÒ")->code, qint64(1));
            // The invoice browser keeps the storing order.
            const auto first = Invoices::browse(connection, {"numerofattura", "anno_riferimento"},
                                                Invoices::Step::Last, 0);
            QCOMPARE(first->values, QVariantList({qint64(2), qint64(2026)}));
        }
        // Taken again because the new client is now part of what the way back must carry.
        original = everything();

        const DatabaseCopy::Result back =
            DatabaseCopy::copy(database.address(), folder.filePath("indietro.sqlite"));
        QVERIFY2(back.ok, qPrintable(back.error));
        // Three clients: the two left in the file and the one added on the server.
        QCOMPARE(back.counts.first(), QString("Anagrafica: 3 righe"));
        QVERIFY(QFile::exists(folder.filePath("indietro.sqlite")));
        // Names starting with a dot are hidden on Unix. Without QDir::Hidden the list would be
        // empty even with a partial file left there.
        QCOMPARE(QDir(folder.path()).entryList({".*.part"}, QDir::Files | QDir::Hidden),
                 QStringList());
        ScopedEnvironment file(Engine::AddressVariable, QByteArray());
        // The copy takes the name the program opens when no address is set. The old file moves
        // away first because QFile::rename does not overwrite. The relative names work because the
        // work folder is the current directory.
        QVERIFY(QFile::rename("prova97_2.sqlite", "vecchio.sqlite"));
        QVERIFY(QFile::rename("indietro.sqlite", "prova97_2.sqlite"));
        QCOMPARE(everything(), original);
        QCOMPARE(storedLogin(), login);
        Connection connection;
        Client client;
        client.surname = "Gialli";
        // Client 4 came over from the server, so the file goes on with 5. The invoice counter is
        // still at 3, as no invoice was stored in between.
        QCOMPARE(Clients::insert(connection, client), qint64(5));
        QCOMPARE(Invoices::nextNumber(connection, 2026), qint64(3));
    }

    // The server's notices are not printed, whichever way the copy goes; a failure is still
    // told, in Italian.
    void serverNoticesAreNotPrinted()
    {
        WorkFolder folder;
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            fillFile();
        }
        // Made before the other one on purpose: the database made last is the one in use, and the
        // count at the end must read "avvisi".
        ServerDatabase other(m_server, "avvisi_altro");
        QVERIFY(other.isValid());
        ServerDatabase database(m_server, "avvisi");
        QVERIFY(database.isValid());
        // A server that tells its sessions more than errors: each implicit index or sequence.
        for (const QString &name : {QString("avvisi"), QString("avvisi_altro")})
            TestDb::exec(QString("ALTER DATABASE %1 SET client_min_messages = 'debug1'").arg(name));
        QByteArray printed;
        {
            const CapturedStandardError captured;
            const auto copy = [](const QString &from, const QString &to) {
                // The -1 stands for arguments that were not taken as a command, and so cannot be
                // mistaken for an exit code of 0 or 1.
                return CommandLine::run({"zampalog", "--copy-database", from, to}).value_or(-1);
            };
            QCOMPARE(copy("prova97_2.sqlite", database.address()), 0);
            QCOMPARE(copy(database.address(), folder.filePath("indietro.sqlite")), 0);
            QCOMPARE(copy(database.address(), other.address()), 0);
            // The first copy has already filled this database, so the same copy again is refused
            // with 1. It provides the failure whose message must still be printed.
            QCOMPARE(copy("prova97_2.sqlite", database.address()), 1);
            printed = captured.text();
        }
        QVERIFY2(!printed.contains("DEBUG") && !printed.contains("NOTICE"), printed.constData());
        QVERIFY2(printed.contains("Copia non riuscita: il database di destinazione"),
                 printed.constData());
        // Two clients and not four: the refused copy added nothing.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 2);
    }

    // A text kept in an amount column (as old Access data may hold) goes to the server as the
    // number it writes the Italian way; a blank one as no amount.
    void amountsWrittenAsTextAreRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("copied");
        QTest::newRow("comma") << "12,50" << QVariant(12.5);
        QTest::newRow("thousands") << "1.234,50" << QVariant(1234.5);
        QTest::newRow("thousands, no decimals") << "1.234.567" << QVariant(1234567.0);
        QTest::newRow("negative, blanks around") << " -0,75 " << QVariant(-0.75);
        QTest::newRow("blank") << "  " << QVariant();
    }
    void amountsWrittenAsTextAreRead()
    {
        QFETCH(QString, stored);
        QFETCH(QVariant, copied);
        WorkFolder folder;
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            fillFile();
            // Bound as a text, so that the file keeps it as one whatever it looks like.
            const Connection connection;
            // Only one invoice has number 2, that of 2026, so the number alone is enough here.
            Query update(connection,
                         "UPDATE Fatture SET Importo_chirurgia = :v WHERE numerofattura = 2");
            update.bind(":v", stored);
            QVERIFY(update.exec());
            // Proves the starting point: had SQLite turned the text into a number, the copy would
            // succeed without ever reading the Italian form.
            QCOMPARE(TestDb::scalar("SELECT typeof(Importo_chirurgia) FROM Fatture WHERE "
                                    "numerofattura = 2")
                         .toString(),
                     QString("text"));
        }
        // Each data row uses this name again and needs an empty database, since a target with rows
        // is refused.
        ServerDatabase database(m_server, "importi");
        QVERIFY(database.isValid());
        const DatabaseCopy::Result result =
            DatabaseCopy::copy("prova97_2.sqlite", database.address());
        QVERIFY2(result.ok, qPrintable(result.error));
        const QVariant value =
            TestDb::scalar("SELECT Importo_chirurgia FROM Fatture WHERE numerofattura = 2 AND "
                           "anno_riferimento = 2026");
        QCOMPARE(value.isNull(), copied.isNull());
        if (!copied.isNull())
            QCOMPARE(value.toDouble(), copied.toDouble());
    }

    // A copy that cannot be finished leaves nothing behind; a target with data is refused.
    // A database of a later revision than this program's is copied by the program that knows
    // it: its newer tables would not reach the copy. Nothing is written either side.
    void laterRevisionIsNotCopied()
    {
        WorkFolder folder;
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            fillFile();
            // One more than the revision in the file, so the test holds whatever the program's own
            // revision is. The version written beside it is the one the message must name.
            TestDb::exec("UPDATE zampalog_revisione SET revisione = revisione + 1, "
                         "versione_programma = '9.4'");
        }
        ServerDatabase target(m_server, "da_successiva");
        QVERIFY(target.isValid());
        DatabaseCopy::Result result = DatabaseCopy::copy("prova97_2.sqlite", target.address());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.startsWith("Copia non riuscita: il database è stato aggiornato da "
                                         "Zampalog 9.4, più recente di questa versione"),
                 qPrintable(result.error));
        QVERIFY2(result.error.contains("va copiato con quella versione di Zampalog"),
                 qPrintable(result.error));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);

        // Now the database in use in place of the target, so the client and the raised revision
        // below go into this one.
        ServerDatabase source(m_server, "successiva");
        QVERIFY(source.isValid());
        Fixtures::client("Bianchi", "Anna");
        TestDb::exec("UPDATE zampalog_revisione SET revisione = revisione + 1, "
                     "versione_programma = '9.4'");
        const QString copy = folder.filePath("copia.sqlite");
        result = DatabaseCopy::copy(source.address(), copy);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("aggiornato da Zampalog 9.4"), qPrintable(result.error));
        QVERIFY2(result.error.contains("Il database non è stato modificato"),
                 qPrintable(result.error));
        QVERIFY(!QFile::exists(copy));
    }

    // Takes the refusals in turn: an amount that cannot be read, a target with rows, a target file
    // that exists, and wrong arguments. After each failed copy it checks that the target is as it
    // was.
    void allOrNothing()
    {
        WorkFolder folder;
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            fillFile();
            // A fee that is no number stops the copy at the invoices, after the clients.
            TestDb::exec("UPDATE Fatture SET Importo_visita = 'dieci' WHERE numerofattura = 2");
        }
        ServerDatabase database(m_server, "parziale");
        QVERIFY(database.isValid());
        DatabaseCopy::Result result = DatabaseCopy::copy("prova97_2.sqlite", database.address());
        QVERIFY(!result.ok);
        // The invoice is named by its position in the table: number 2 of 2026 was the third one
        // stored.
        QCOMPARE(result.error,
                 QString("Copia non riuscita: nella tabella Fatture, la riga 3 ha nella colonna "
                         "Importo_visita il testo \"dieci\", che non è un numero: correggerlo "
                         "nel database di origine, poi ripetere la copia. Il database di "
                         "destinazione non è stato modificato."));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);

        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Presente')");
        {
            ScopedEnvironment file(Engine::AddressVariable, QByteArray());
            // The amount is put right first, so that the next refusal can come only from the row
            // already in the target.
            TestDb::exec("UPDATE Fatture SET Importo_visita = 10 WHERE numerofattura = 2");
        }
        result = DatabaseCopy::copy("prova97_2.sqlite", database.address());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("non è vuoto (la tabella Anagrafica ha già 1 righe)"),
                 qPrintable(result.error));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 1);

        // A file is never written over.
        QFile existing(folder.filePath("esistente.sqlite"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("dati");
        // Closing writes the four bytes to disk, so the size checked after the refusal is that of
        // the real file.
        existing.close();
        result = DatabaseCopy::copy(database.address(), existing.fileName());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("esiste già"), qPrintable(result.error));
        QCOMPARE(existing.size(), 4);

        // Wrong arguments, here a missing target and then a source that does not exist, end with
        // 2, while a copy that was tried and failed ends with 1.
        QCOMPARE(CommandLine::run({"zampalog", "--copy-database", "prova97_2.sqlite"}),
                 std::optional<int>(2));
        QCOMPARE(
            CommandLine::run({"zampalog", "--copy-database", "manca.sqlite", database.address()}),
            std::optional<int>(2));
        // SQLite by default creates a file it is asked to open, so a mistyped source could leave
        // an empty database behind.
        QVERIFY(!QFileInfo::exists(folder.filePath("manca.sqlite")));
    }

private:
    // One server for all the tests, which keep apart by each making databases of their own on it.
    PrivateServer m_server;
};

ZAMPALOG_TEST(CopyDatabaseTest)
#include "CopyDatabaseTest.moc"
