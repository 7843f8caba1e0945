/*
 * Opens SQLite files laid out as earlier programs left them and checks what the program makes of
 * them. Each test writes its file by hand, through a bare Qt connection or Safety::Shell, because
 * the program's own Connection upgrades a file as it opens it. That writer must be closed before
 * Connection opens the same file, from where the upgrade runs by itself. The results are then read
 * through TestDb, the invoice store and the messages caught on the way.
 */
#include "SafetyFixtures.h"

#include "core/ProgramVersion.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Schema.h"
#include "core/db/SchemaSteps.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// A database file written before invoices recorded their IVA rate.
class SchemaUpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    void olderFileGetsTheRateAndTheRecipients()
    {
        WorkFolder folder;
        {
            // The named connection lives in a block of its own: removeDatabase below needs every
            // QSqlDatabase and QSqlQuery that uses it to be gone, or Qt warns that the connection
            // is still in use.
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-file"));
            // The file has to carry the name that the program looks for in its folder, or
            // Connection would make a new database beside it.
            old.setDatabaseName(folder.filePath(QStringLiteral("prova97_2.sqlite")));
            QVERIFY(old.open());
            QSqlQuery query(old);
            QVERIFY(query.exec(
                "CREATE TABLE Fatture (anno_riferimento INTEGER NOT NULL, numerofattura INTEGER "
                "NOT NULL, Importo_visita REAL, Importo_vaccini REAL, Importo_chirurgia REAL, "
                "Importo_prest_mediche REAL, esami_di_laboratorio REAL, importo_terapia REAL, "
                "data_fattura TEXT, totale_imponibile REAL, iva_20 REAL, enpav_2 REAL, "
                "ritenuta_acconto REAL, Totale_fattura REAL, totale_complessivo REAL, "
                "Codice_cliente TEXT, Tipo_Pagamento TEXT, stato_fattura TEXT, UNIQUE "
                "(anno_riferimento, numerofattura))"));
            // The amounts add up, 100 + 20 + 2 = 122, and iva_20 is 20 on 100. The rate itself is
            // not stored anywhere in this row.
            QVERIFY(query.exec("INSERT INTO Fatture (anno_riferimento, numerofattura, "
                               "Importo_visita, Importo_vaccini, data_fattura, totale_imponibile, "
                               "iva_20, enpav_2, totale_complessivo, Codice_cliente, "
                               "Tipo_Pagamento, stato_fattura) VALUES (2026, 1, 122, 0, "
                               "'05/03/26', 100, 20, 2, 122, '1', 'Contanti', 'Attiva')"));
            QVERIFY(query.exec("PRAGMA user_version = 1"));
            // Frees the statement, so that nothing is still using the connection when it is
            // closed.
            query.finish();
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older-file"));

        const Connection db;
        QVERIFY(db.isOpen());
        QStringList columns;
        for (const QVariantMap &row : TestDb::rows("PRAGMA table_info(Fatture)"))
            columns << row.value("name").toString();
        // Compares everything from aliquota_iva to the end of the table: the new columns must
        // follow the old ones in just this order, with nothing after them.
        QCOMPARE(
            columns.mid(columns.indexOf("aliquota_iva")),
            QStringList({"aliquota_iva", "regime_fiscale", "imposta_bollo", "bollo_addebitato"}));
        for (const char *table : {"DestinatariFatturaElettronica", "NoteDiCredito", "Richiami"})
            QCOMPARE(TestDb::scalar(QString("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                            "'%1'")
                                        .arg(table))
                         .toInt(),
                     1);
        // Two numbers are kept: user_version in the file's header and the revision in a table of
        // its own. An upgraded file must hold both.
        QCOMPARE(TestDb::scalar("PRAGMA user_version").toInt(), Schema::Version);
        QCOMPARE(TestDb::scalar("SELECT revisione FROM zampalog_revisione").toInt(),
                 Schema::revision());
        // The row written before the rate existed counts as 20%.
        const std::optional<Invoice> invoice = Invoices::fetch(db, 1, 2026);
        QVERIFY(invoice);
        QCOMPARE(invoice->vatRate, 20);
        // The amount still comes from the old row, so the upgrade has added the rate without
        // working out the tax again.
        QCOMPARE(invoice->vat.value_or(0), 20.0);
        // ... and in the ordinary regime, without stamp duty.
        QCOMPARE(invoice->regime, QString("RF01"));
        QVERIFY(!invoice->stamp);
        QVERIFY(!invoice->stampCharged);
    }

    // A file made before invoice numbers were unique within their year gets the rule when its
    // rows allow it, and is told which numbers are used twice when they do not.
    void olderFileGetsUniqueInvoiceNumbers_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("said");
        QTest::newRow("every number once") << QList<int>{1, 2, 3} << QString();
        // Number 1 is used once and is not named; 2 and 3 are listed as number/year with how often
        // each occurs.
        QTest::newRow("numbers used twice")
            << QList<int>{1, 2, 2, 3, 3, 3} << QString("2/2026 (2 volte), 3/2026 (3 volte)");
    }

    // Writes invoices of one year with the given numbers, opens the file twice, and then expects
    // either the unique index or one message, never both.
    void olderFileGetsUniqueInvoiceNumbers()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, said);
        WorkFolder folder;
        MessageLog log;
        {
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-file"));
            old.setDatabaseName(folder.filePath(QStringLiteral("prova97_2.sqlite")));
            QVERIFY(old.open());
            QSqlQuery query(old);
            // Has no UNIQUE clause, unlike the table in the test above, so that the same number
            // can be stored twice.
            QVERIFY(query.exec("CREATE TABLE Fatture (anno_riferimento INTEGER NOT NULL, "
                               "numerofattura INTEGER NOT NULL, totale_complessivo REAL)"));
            for (const int number : std::as_const(numbers))
                QVERIFY(query.exec(
                    QStringLiteral("INSERT INTO Fatture VALUES (2026, %1, 10)").arg(number)));
            query.finish();
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older-file"));

        // Two openings in one run, with the messages read only afterwards: a warning repeated at
        // the second would make two of them.
        for (int opening = 0; opening < 2; ++opening) {
            const Connection db;
            QVERIFY(db.isOpen());
        }
        const QStringList messages = log.takeSummary();
        const int rows = static_cast<int>(numbers.size());
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Fatture").toInt(), rows);
        // The rule is an index stored in the file, so its name in sqlite_master tells whether it
        // was added.
        const bool indexed =
            TestDb::scalar("SELECT count(*) FROM sqlite_master WHERE name = 'Fatture_anno_numero'")
                .toInt() == 1;
        if (said.isEmpty()) {
            QCOMPARE(messages, QStringList());
            QVERIFY(indexed);
            // Another program (the sqlite3 shell) cannot store a number twice either.
            Safety::Shell shell;
            // 2026 already has a number 2 and 2027 has none, so the first insert fails and the
            // second passes: the rule covers year and number together.
            QVERIFY(!shell.exec("INSERT INTO Fatture (anno_riferimento, numerofattura) VALUES "
                                "(2026, 2)"));
            QVERIFY(shell.exec("INSERT INTO Fatture (anno_riferimento, numerofattura) VALUES "
                               "(2027, 2)"));
        } else {
            // Said once in a run; the file stays writable and its rows as they were.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(said), qPrintable(messages.first()));
            QVERIFY2(messages.first().contains("usati più di una volta"),
                     qPrintable(messages.first()));
            QVERIFY(!indexed);
            // A free number goes in as usual, which takes the six rows to seven.
            TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura) VALUES (2026, 9)");
            QCOMPARE(TestDb::scalar("SELECT count(*) FROM Fatture").toInt(), rows + 1);
            // The file is at the program's revision by now, yet once the clinic has corrected
            // the numbers, the program opened again (here, on a copy of the file) adds the rule.
            QCOMPARE(TestDb::scalar("SELECT revisione FROM zampalog_revisione").toInt(),
                     Schema::revision());
            {
                Safety::Shell shell;
                // Every row has a rowid of its own, so the new numbers cannot repeat.
                QVERIFY(shell.exec("UPDATE Fatture SET numerofattura = rowid + 100"));
            }
            // Only the main file is copied, without a -wal beside it, so the correction must be in
            // it by now. The shell is closed first for that reason.
            QFile corrected(DatabaseFile::path());
            QVERIFY(corrected.open(QIODevice::ReadOnly));
            const QByteArray bytes = corrected.readAll();
            corrected.close();
            WorkFolder again;
            // The path is asked for again after the new WorkFolder, since it now has to point into
            // that folder. The bytes were read before the change.
            QFile copy(DatabaseFile::path());
            QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
            copy.close();
            const Connection reopened;
            QVERIFY(reopened.isOpen());
            // No step was left to run on this file, so the index does not depend on the revision:
            // it is tried whenever a file is opened without it.
            QCOMPARE(TestDb::scalar("SELECT count(*) FROM sqlite_master WHERE name = "
                                    "'Fatture_anno_numero'")
                         .toInt(),
                     1);
            QCOMPARE(log.takeSummary(), QStringList());
        }
    }

    // Every file of a program from before revisions were counted, whatever number it holds in
    // its header (none, 1, or 2, which the last of them wrote whatever tables they had), runs
    // the first step: what it lacks is added, it holds the numbers that every program reads.
    void fileOfEveryEarlierNumberRunsTheFirstStep_data()
    {
        QTest::addColumn<int>("number");
        // 0 is what SQLite reports for a file whose user_version was never set.
        QTest::newRow("no number") << 0;
        QTest::newRow("number 1") << 1;
        QTest::newRow("number 2, the last before revisions") << 2;
    }
    void fileOfEveryEarlierNumberRunsTheFirstStep()
    {
        QFETCH(int, number);
        WorkFolder folder;
        {
            // Shell creates the file if it is missing, and the block closes it before the program
            // opens it. The table lacks Testo_nota, which shows later whether the first step ran.
            Safety::Shell shell;
            QVERIFY(shell.exec("CREATE TABLE Agendanote (Codice_nota INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, Tipo_nota TEXT, data_nota TEXT)"));
            QVERIFY(shell.exec("INSERT INTO Agendanote (Tipo_nota, data_nota) VALUES ('Visita', "
                               "'02/03/26')"));
            QVERIFY(shell.exec(QString("PRAGMA user_version = %1").arg(number)));
        }
        const Connection db;
        QVERIFY(db.isOpen());
        // None of the three numbers may be taken for that of a later program, which would leave
        // the file read-only and without the missing column.
        QVERIFY(!DatabaseFile::isReadOnly(db));
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM pragma_table_info('Agendanote') WHERE name "
                                "= 'Testo_nota'")
                     .toInt(),
                 1);
        // The note written before the upgrade is still there, in the table that gained the column.
        QCOMPARE(TestDb::scalar("SELECT Tipo_nota FROM Agendanote").toString(), QString("Visita"));
        QCOMPARE(TestDb::scalar("PRAGMA user_version").toInt(), Schema::Version);
        const QList<QVariantMap> revision =
            TestDb::rows("SELECT revisione, versione_programma FROM zampalog_revisione");
        // One row only, so the revision was recorded once however many steps ran.
        QCOMPARE(revision.size(), 1);
        QCOMPARE(revision.first().value("revisione").toInt(), Schema::revision());
        QCOMPARE(revision.first().value("versione_programma").toString(), ProgramVersion::text());
    }
};

ZAMPALOG_TEST(SchemaUpgradeTest)
#include "SchemaUpgradeTest.moc"
