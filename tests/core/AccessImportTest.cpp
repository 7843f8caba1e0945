/*
 * Runs the import of an Access archive into the clinic's SQLite database and checks what it leaves
 * behind: rows, codes, counters, summary, report and files. A test makes a work folder, takes an
 * in-memory archive from ClinicArchive::make, sometimes spoils one cell, column or table name, and
 * passes it to AccessImport::run. The outcome is then read from the returned Result, from the
 * database through TestDb or the screens, and from the folder's file list. The database must not
 * be opened before run unless the test is about an existing one, because its presence alone makes
 * an import without the replace option stop.
 */
#include "ClinicArchive.h"

#include "core/db/Database.h"
#include "core/import/AccessImport.h"
#include "core/stores/Invoices.h"
#include "support/Fixtures.h"
#include "support/ReferenceReads.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A bare file name, with no folder. The tests look for the import's output inside their
// WorkFolder, so that folder has to be the current one while run works.
const QString Target = QString::fromLatin1(DatabaseFileName);

// Lists what a test left in its folder. Hidden entries are asked for because the restore lock's
// name starts with a dot, and sorting by name lets callers compare the result with a literal list:
// '-' sorts before '.', so the report comes ahead of the database.
QStringList filesIn(const WorkFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An archive whose reading stops for good after a few rows: the import is then killed.
class StuckArchive : public AccessTables
{
public:
    // Passes each table on to the in-memory archive except animali, where it never returns. Tables
    // read earlier are imported normally, so the process is stopped with work half done.
    bool readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                  QString *error) override
    {
        if (table.compare(QStringLiteral("animali"), Qt::CaseInsensitive) == 0) {
            // pause returns once a signal handler has run, so the loop goes back to waiting. Only
            // a signal that ends the process gets out of here.
            for (;;)
                ::pause();
        }
        return AccessTables::readRows(table, row, error);
    }
};

// Takes the column of that name (any letter case) out of the archive's table, cells included.
bool dropColumn(AccessTables &archive, const QString &table, const QString &column)
{
    // The pointer leads into the archive itself, so the erasures below change what the import will
    // read. An unknown table gives false, which the caller must check.
    AccessTables::Table *found = archive.find(table);
    if (!found)
        return false;
    for (auto at = found->columns.begin(); at != found->columns.end(); ++at) {
        if (at->name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // The position is worked out before the erase, which invalidates the iterator.
        const auto index = at - found->columns.begin();
        found->columns.erase(at);
        // Cells belong to columns by position only. Without this step every cell after the removed
        // column would be read under its neighbour's name.
        for (AccessRow &row : found->rows)
            row.erase(row.begin() + index);
        // Leaves at once because the loop's iterator is no longer valid after the erase. The first
        // matching column is the one removed.
        return true;
    }
    return false;
}

} // namespace

// Each test declares its WorkFolder first, so that connections and screens' data created later in
// the function are gone before the folder is. The functions ending in _data only fill the table of
// cases for the test of the same name.
class AccessImportTest : public QObject
{
    Q_OBJECT

private slots:
    void importsEveryTableWithItsCodes()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        const AccessImport::Result result = AccessImport::run(archive, Target);
        // On failure QVERIFY2 prints the import's own error and leaves the test, so the row checks
        // below never run on a database that was not made.
        QVERIFY2(result.ok, qPrintable(result.error));

        // The sort by code fixes which row each index means, whatever order the archive holds them
        // in: 3 comes first, then 12.
        const QList<QVariantMap> clients =
            TestDb::rows("SELECT * FROM Anagrafica ORDER BY Codice_cliente");
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients[0]["Codice_cliente"].toLongLong(), 3);
        QCOMPARE(clients[0]["cognome"].toString(), QString("D_Angelo"));
        QCOMPARE(clients[0]["nome"].toString(), QString("Niccolò"));
        QCOMPARE(clients[0]["indirizzo"].toString(), QString("Via Çà, 1"));
        QCOMPARE(clients[0]["registrato_il"].toString(), QString("04/05/98"));
        // isNull tells a NULL from an empty text, which toString would show alike. An empty cell
        // of the archive must arrive as NULL.
        QVERIFY(clients[0]["partita_iva"].isNull());
        QCOMPARE(clients[1]["Codice_cliente"].toLongLong(), 12);
        QCOMPARE(clients[1]["cognome"].toString(), QString("Clinica Sant_Anna srl"));

        const QList<QVariantMap> patients =
            TestDb::rows("SELECT * FROM Animali ORDER BY Codice_paziente");
        QCOMPARE(patients.size(), 2);
        QCOMPARE(patients[0]["Codice_paziente"].toLongLong(), 7);
        QCOMPARE(patients[0]["Codice_cliente"].toString(), QString("3")); // the code's digits
        // The weight stays text with a decimal comma, while the invoice amounts below are read as
        // numbers. A weight stored as the number 12.5 would come back with a point and fail here.
        QCOMPARE(patients[0]["Peso"].toString(), QString("12,5"));
        QCOMPARE(patients[0]["Età"].toString(), QString("3"));
        QCOMPARE(patients[1]["Data_inserimento"].toString(), QString("01/01/50"));

        const QList<QVariantMap> invoices =
            TestDb::rows("SELECT * FROM Fatture ORDER BY numerofattura");
        QCOMPARE(invoices.size(), 2);
        QCOMPARE(invoices[0]["Importo_visita"].toDouble(), 100.0);
        QVERIFY(invoices[0]["ritenuta_acconto"].isNull());
        QCOMPARE(invoices[0]["data_fattura"].toString(), QString("03/01/26"));
        QCOMPARE(invoices[1]["Importo_visita"].toDouble(), 12.34);
        // QCOMPARE allows doubles a tiny relative difference, about one part in 10^12, so this
        // checks the amount and not its last binary digit.
        QCOMPARE(invoices[1]["totale_complessivo"].toDouble(), 12.640000000000001);
        QCOMPARE(invoices[1]["stato_fattura"].toString(), QString("Annullata"));

        const QList<QVariantMap> cards = TestDb::rows("SELECT * FROM SchedaPaziente");
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0]["Numeroscheda"].toLongLong(), 41);
        QCOMPARE(cards[0]["Anamnesi_recente"].toString(),
                 QString("Vomito da due giorni,\nnon mangia"));
        QCOMPARE(cards[0]["temperatura"].toString(), QString("38,5"));

        // The sales are sorted by rowid, which in a newly filled table follows the order of
        // insertion. The indexes below therefore rely on the import writing the sales in the
        // archive's order.
        const QList<QVariantMap> sales = TestDb::rows("SELECT * FROM Farmaci ORDER BY rowid");
        QCOMPARE(sales.size(), 2);
        QCOMPARE(sales[0]["quantità_venduta"].toString(), QString("2"));
        QCOMPARE(sales[0]["data_vendita"].toString(), QString("01/12/26"));
        QCOMPARE(sales[0]["prezzo_di_vendita"].toString(), QString("12,5"));
        QCOMPARE(sales[0]["Codice_cliente"].toLongLong(), 3);
        // A sale without a client keeps NULL. A zero would look like a reference to a client with
        // code 0.
        QVERIFY(sales[1]["Codice_cliente"].isNull());

        QCOMPARE(TestDb::scalar("SELECT Codice_nota FROM Agendanote").toLongLong(), 5);
        QCOMPARE(TestDb::scalar("SELECT Testo_nota FROM Agendanote").toString(),
                 QString("Richiamo per Fido\nalle 10"));

        // The clinic's own table and column are named, not imported.
        QCOMPARE(result.skippedTables, QStringList{"Fornitori"});
        // Index 0 is the clients' table: the summaries have a fixed order, and
        // missingColumnIsLeftEmpty relies on the same place.
        QCOMPARE(result.tables[0].skippedColumns, QStringList{"Soprannome"});
        // Asks SQLite's own catalogue, so the check also fails if the table was created but left
        // empty.
        QCOMPARE(
            TestDb::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Fornitori'").toInt(),
            0);
    }

    // New rows continue after the highest imported code; invoice numbers never repeat.
    void numberingContinuesAfterTheImportedRows()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        QVERIFY(AccessImport::run(archive, Target).ok);

        // Opened only after the import. Opening it earlier would create the database file, and run
        // would refuse to replace it.
        const Connection db;
        // Each expected code is one above the highest imported: clients 3 and 12 give 13, card 41
        // gives 42, note 5 gives 6. Filling the gap after client 3 with a 4 would be wrong.
        QCOMPARE(Sql::insert(db, "Anagrafica", {{"cognome", "Rossi"}}), 13);
        QCOMPARE(Sql::insert(db, "Animali", {{"Nome", "Rex"}}), 10);
        QCOMPARE(Sql::insert(db, "SchedaPaziente", {{"NomePaziente", "Rex"}}), 42);
        QCOMPARE(Sql::insert(db, "Agendanote", {{"Tipo_nota", "Altro"}}), 6);
        // 2026: the counter says 3 but invoice 4 is stored; 2025: the counter alone.
        QCOMPARE(Invoices::nextNumber(db, 2026), 5);
        QCOMPARE(Invoices::nextNumber(db, 2025), 58);
        // A year with neither a counter nor an invoice starts from 1.
        QCOMPARE(Invoices::nextNumber(db, 2027), 1);
        // Still two counters, those for 2025 and 2026: asking for the next number of 2027 must not
        // store a row for that year.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Numerazione").toInt(), 2);
    }

    void summaryAgreesWithTheRows()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        const AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY(result.ok);
        QCOMPARE(result.tables.size(), size_t(7));
        for (const AccessImport::TableSummary &table : result.tables) {
            // The count comes from the database, so the three figures of the summary are each
            // checked against the stored rows and not merely against one another. The table's name
            // is put into the text because SQL cannot bind a name as a parameter.
            const qint64 stored =
                TestDb::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.table))
                    .toLongLong();
            QCOMPARE(table.read, stored);
            QCOMPARE(table.written, stored);
            QCOMPARE(table.declared, stored);
        }
        const QStringList lines = AccessImport::summaryLines(result);
        // contains on a string list matches a whole element, so the padding of the name before the
        // colon must be right too. The name fills 15 places: 7 letters and 8 spaces here.
        QVERIFY(lines.contains("Animali        : righe lette 2, scritte 2 (corrispondono)"));
        QVERIFY(lines.contains("Farmaci        : righe lette 2, scritte 2 (corrispondono)"));
        QVERIFY(lines.contains("Tabelle del file non importate: Fornitori"));

        QFile report(folder.filePath("prova97_2-importazione.txt"));
        QCOMPARE(result.reportPath, report.fileName());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        // Every summary line must also be in the saved report. The report may hold more than these
        // lines, since only their presence is checked.
        for (const QString &line : lines)
            QVERIFY2(text.contains(line), qPrintable(line));
        // Beside the database and the report only the lock a restore takes (made by the first
        // opening of the file).
        QCOMPARE(filesIn(folder), (QStringList{".prova97_2.sqlite.ripristino",
                                               "prova97_2-importazione.txt", "prova97_2.sqlite"}));
    }

    // A cell that cannot be stored names its table, row and column; no file is left behind.
    void failureLeavesNoFile_data()
    {
        // Row and column are positions in the archive counted from 0, while the messages count
        // rows from 1: row 1 of Fatture is reported as "riga 2".
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad amount") << "Fatture" << 1 << 2 << "dodici"
                                    << "Tabella Fatture, riga 2, colonna importo_visita: "
                                       "«dodici» non è un numero.";
        // The table is looked up as the archive spells it, animali, but the message is expected to
        // call it Animali, as the database does.
        QTest::newRow("unreadable date")
            << "animali" << 0 << 10 << "1900-01-00 00:00:00"
            << "Tabella Animali, riga 1, colonna Data_inserimento: la data «1900-01-00 00:00:00» "
               "non è leggibile (correggerla nel file Access).";
        // Code 3 already belongs to the other client, so writing it into the second row makes the
        // two codes equal.
        QTest::newRow("repeated code") << "ANAGRAFICA" << 1 << 0 << "3"
                                       << "Tabella Anagrafica, riga 2, colonna codice_cliente: il "
                                          "codice è già in un'altra riga.";
        // Only the number is changed. The year stays as it was and is the same in both invoices,
        // so the pair repeats, and the message names both columns because neither is unique alone.
        QTest::newRow("repeated invoice number")
            << "Fatture" << 1 << 1 << "1"
            << "Tabella Fatture, riga 2, colonna Anno_riferimento, Numerofattura: la fattura di "
               "quell'anno con quel numero è già in un'altra riga.";
    }
    void failureLeavesNoFile()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(QString, error);
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        // Spoils one cell of an otherwise good archive. The table, row and column of a new case
        // must exist in ClinicArchive, because they are used here as direct positions.
        archive.find(table)->rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
        const AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        // An empty list means that neither the database nor a report, a temporary file or a lock
        // remains after a failure.
        QCOMPARE(filesIn(folder), QStringList());
    }

    void foreignArchiveIsRefused()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        // Renaming the table is enough to make Fatture missing, since the import finds tables by
        // name. The renamed one must not be taken in its place.
        archive.find("Fatture")->name = "Fatture2025";
        AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QString("Il file non è un archivio della clinica: manca la tabella Fatture."));

        AccessTables notes = ClinicArchive::make();
        // The rows keep their cells, so the column's name alone decides the refusal. The message
        // quotes the table as the file spells it and the column as the import expects it.
        notes.find("ANAGRAFICA")->columns[0].name = "Codice";
        result = AccessImport::run(notes, Target);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QString("La tabella ANAGRAFICA del file non ha la colonna "
                                       "Codice_cliente: l'archivio non si può importare."));
        // Both refused runs used this same folder, so one look at the end covers them.
        QCOMPARE(filesIn(folder), QStringList());
    }

    // The codes, the invoice's year and number and the counter's two columns cannot be missing;
    // any other column the file lacks is left empty and named in the summary.
    void columnTheArchiveLacks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("error");
        // Builds the expected refusal from the names as the archive spells them. For example
        // "NUMERAZIONE" and "numero_fattura" must reappear in the message in the same letter case.
        const auto refused = [](const QString &table, const QString &column) {
            return QStringLiteral("La tabella %1 del file non ha la colonna %2: l'archivio non si "
                                  "può importare.")
                .arg(table, column);
        };
        QTest::newRow("client code") << "ANAGRAFICA"
                                     << "Codice_cliente" << refused("ANAGRAFICA", "Codice_cliente");
        QTest::newRow("patient code") << "animali"
                                      << "Codice_paziente" << refused("animali", "Codice_paziente");
        QTest::newRow("invoice year")
            << "Fatture"
            << "anno_riferimento" << refused("Fatture", "anno_riferimento");
        QTest::newRow("invoice number") << "Fatture"
                                        << "numerofattura" << refused("Fatture", "numerofattura");
        QTest::newRow("counter year")
            << "NUMERAZIONE"
            << "anno_riferimento" << refused("NUMERAZIONE", "anno_riferimento");
        QTest::newRow("counter number")
            << "NUMERAZIONE"
            << "numero_fattura" << refused("NUMERAZIONE", "numero_fattura");
        QTest::newRow("card number") << "SchedaPaziente"
                                     << "Numeroscheda" << refused("SchedaPaziente", "Numeroscheda");
        QTest::newRow("note code") << "AgendaNote"
                                   << "Codice_nota" << refused("AgendaNote", "Codice_nota");
        // From here on the expected error is empty, which means that the import must succeed and
        // report the column as missing.
        QTest::newRow("invoice date") << "Fatture"
                                      << "data_fattura" << QString();
        QTest::newRow("invoice total") << "Fatture"
                                       << "totale_complessivo" << QString();
        QTest::newRow("sale's client") << "farmaci"
                                       << "Codice_cliente" << QString();
    }
    void columnTheArchiveLacks()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, error);
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        // Checked because a misspelt case would otherwise leave the archive whole, and the test
        // would say nothing about the missing column.
        QVERIFY(dropColumn(archive, table, column));
        const AccessImport::Result result = AccessImport::run(archive, Target);
        QCOMPARE(result.error, error);
        // One line serves both kinds of case: an expected message requires a failed import, an
        // empty one requires success.
        QCOMPARE(result.ok, error.isEmpty());
        if (!result.ok)
            return;
        for (const AccessImport::TableSummary &summary : result.tables) {
            // The case says "farmaci" where the database says Farmaci, so the names are compared
            // without letter case. The other tables must report no missing column.
            const bool lacking = summary.table.compare(table, Qt::CaseInsensitive) == 0;
            QCOMPARE(summary.missingColumns, lacking ? QStringList{column} : QStringList());
        }
    }

    // The invoice columns this program added (rate, regime, stamp duty) were never in the
    // archive: they are not looked for, and an archive with every column of its own lacks none.
    void wholeArchiveLacksNoColumn()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        const AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY2(result.ok, qPrintable(result.error));
        for (const AccessImport::TableSummary &summary : result.tables)
            QVERIFY2(summary.missingColumns.isEmpty(),
                     qPrintable(summary.table + QStringLiteral(": ") +
                                summary.missingColumns.join(QStringLiteral(", "))));
        // "assenti" is the word that the summary uses in its line about missing columns, so no
        // line may contain it here.
        for (const QString &line : AccessImport::summaryLines(result))
            QVERIFY2(!line.contains(QStringLiteral("assenti")), qPrintable(line));
    }

    // A column the older file lacks is left empty and named in the summary.
    void missingColumnIsLeftEmpty()
    {
        WorkFolder folder;
        AccessTables archive = ClinicArchive::make();
        AccessTables::Table *clients = archive.find("ANAGRAFICA");
        // Removes the column by its position, and the loop below removes the same position from
        // the rows. If ClinicArchive gains a column before this one, both numbers must move
        // together, and the check on missingColumns shows whether they still point at e_mail.
        clients->columns.erase(clients->columns.begin() + 15); // e_mail
        for (AccessRow &row : clients->rows)
            row.erase(row.begin() + 15);
        const AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.tables[0].missingColumns, QStringList{"e_mail"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica WHERE e_mail IS NULL").toInt(), 2);
        QVERIFY(AccessImport::summaryLines(result).contains(
            "    colonne assenti nel file, lasciate vuote: e_mail"));
    }

    void existingDatabaseIsReplacedOnlyOnRequest()
    {
        WorkFolder folder;
        // The first statement makes the database exist, with a client whose surname the archive
        // does not have. That surname later tells the old database from the new one and identifies
        // the backup.
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Vecchio')");
        TestDb::exec("INSERT INTO DatiStudio (chiave, valore) VALUES ('cognome', 'Bianchi'), "
                     "('regime_fiscale', 'RF19')");
        TestDb::exec("INSERT INTO Utenti (nome_utente, hash, ruolo) VALUES ('Capo', "
                     "'$argon2id$x', 'Amministratore')");
        AccessTables archive = ClinicArchive::make();
        AccessImport::Result result = AccessImport::run(archive, Target);
        QVERIFY(!result.ok);
        QVERIFY(result.error.startsWith("Il database "));
        QVERIFY(result.error.contains("esiste già: per sostituirlo aggiungere --replace"));
        // The refused run must leave the old database as it was, still readable and with its row.
        QCOMPARE(TestDb::scalar("SELECT cognome FROM Anagrafica").toString(), QString("Vecchio"));

        AccessImport::Options replace;
        replace.replace = true;
        result = AccessImport::run(archive, Target, replace);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Two is the number of clients in the archive. A third would mean that the old client was
        // merged in and not replaced.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 2);
        // The clinic's own data, which no archive holds, go on.
        QCOMPARE(TestDb::rows("SELECT chiave, valore FROM DatiStudio ORDER BY chiave"),
                 (QList<QVariantMap>{{{"chiave", "cognome"}, {"valore", "Bianchi"}},
                                     {{"chiave", "regime_fiscale"}, {"valore", "RF19"}}}));
        // So do the people who log in: the replaced database is never a first start.
        QCOMPARE(
            TestDb::rows("SELECT nome_utente, hash, ruolo FROM Utenti"),
            (QList<QVariantMap>{
                {{"nome_utente", "Capo"}, {"hash", "$argon2id$x"}, {"ruolo", "Amministratore"}}}));
        // Only the start of the backup's name is compared, since what follows it is left open
        // here.
        QVERIFY(
            QFileInfo(result.backup).fileName().startsWith("prova97_2-prima-dell-importazione-"));
        {
            // The backup is opened directly under a connection name of its own. The block matters:
            // the query and the database handle must be destroyed before removeDatabase, or Qt
            // warns that the connection is still in use.
            QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
            copy.setDatabaseName(result.backup);
            QVERIFY(copy.open());
            QSqlQuery query(copy);
            QVERIFY(query.exec("SELECT cognome FROM Anagrafica"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QString("Vecchio"));
        }
        QSqlDatabase::removeDatabase("copy");
    }

    void databaseInUseIsNotReplaced()
    {
        WorkFolder folder;
        // Must stay alive until run returns, because the refusal depends on the database being
        // held open. The replace option is set, so an existing file alone would not stop the
        // import.
        const Connection open; // a screen holding the database, in WAL mode
        QVERIFY(open.isOpen());
        AccessTables archive = ClinicArchive::make();
        AccessImport::Options replace;
        replace.replace = true;
        const AccessImport::Result result = AccessImport::run(archive, Target, replace);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QString("Il database prova97_2.sqlite è in uso: chiudere Zampalog "
                                       "su ogni computer e riprovare."));
        // The empty database is still in place: had it been replaced, the archive's two clients
        // would be counted.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);
    }

    // Killed in the middle (kill -9): no database appears, and the next import clears up.
    void killedImportLeavesNoDatabase()
    {
        WorkFolder folder;
        // The import runs in a child process so that it can be killed without ending the test
        // program. The parent goes on below with the child's process number.
        const pid_t child = ::fork();
        if (child == 0) {
            StuckArchive archive;
            AccessTables rows = ClinicArchive::make();
            // ClinicArchive::make returns a plain AccessTables, so its tables are added one by one
            // to the archive that gets stuck.
            for (const QString &name : rows.tables())
                archive.add(*rows.find(name));
            // Not expected to return, since reading animali never ends. If the import stops
            // earlier, _exit ends the child without running the rest of the tests or the exit
            // handlers inherited from the parent.
            AccessImport::run(archive, Target);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        // The temporary file's name contains the number of the importing process, so the parent
        // can work it out from what fork returned.
        const QString temporary =
            folder.filePath(QStringLiteral("prova97_2.sqlite.importazione-%1.tmp").arg(child));
        // Waits up to 20 seconds for the file, which proves that the import has begun. The short
        // sleep after it lets the child get further into the tables before the kill.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(temporary), 20000);
        QThread::msleep(200);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits for the child to be really gone before the folder is examined, and leaves no
        // zombie process.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(!QFile::exists(folder.filePath(Target)));

        AccessTables archive = ClinicArchive::make();
        QVERIFY(AccessImport::run(archive, Target).ok);
        // The dead import's temporary file is no longer there. The restore lock is missing too,
        // unlike in summaryAgreesWithTheRows, because nothing has opened the new database through
        // TestDb yet.
        QCOMPARE(filesIn(folder), (QStringList{"prova97_2-importazione.txt", "prova97_2.sqlite"}));
    }

    // Imported rows read through the screens as the clinic's own.
    void screensShowImportedRows()
    {
        WorkFolder folder;
        // Created before the screens, so that messages they show are collected. The last line of
        // the test requires that there were none.
        MessageLog log;
        AccessTables archive = ClinicArchive::make();
        QVERIFY(AccessImport::run(archive, Target).ok);

        QWidget *clients = Ui::open("ListaA");
        Ui::click(clients, "Command1");
        auto *list = clients->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        // In descending order D_Angelo comes before Clinica Sant_Anna srl, so code 3 stands above
        // code 12.
        QCOMPARE(list->text(0, 0), QString("3")); // Z to A by surname
        QCOMPARE(list->text(1, 0), QString("12"));

        QWidget *notes = Ui::open("Legginota");
        Ui::setText(notes, "Text1", "10/12/26");
        Ui::click(notes, "Command1");
        auto *noteList = notes->findChild<ResultList *>("ListView1");
        QVERIFY(noteList);
        QCOMPARE(noteList->count(), 1);
        QCOMPARE(noteList->text(0, 0), QString("5"));
        // The line break inside the note must survive both the import and the list.
        QCOMPARE(noteList->text(0, 3), QString("Richiamo per Fido\nalle 10"));
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

// The moc file is included after this line because a class with Q_OBJECT is defined in a source
// file and not in a header.
ZAMPALOG_TEST(AccessImportTest)
#include "AccessImportTest.moc"
