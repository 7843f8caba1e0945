/*
 * Checks that the layout's numbered steps bring a database of an earlier revision up to the
 * program's, and that a database of a later one is left alone. The upgrade tests open a
 * Connection, change the database behind the program's back, call Schema::upgrade or
 * Schema::upgradeThrough on that same connection, and then compare tables, rows and the number in
 * zampalog_revisione. Steps beyond the program's own come from laterSteps, which adds made-up ones
 * to the real list. The helpers ask their questions on the connection under test, and those that
 * differ between SQLite and a server branch on TestDb::onServer().
 */
#include "SafetyFixtures.h"

#include "core/ProgramVersion.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Schema.h"
#include "core/db/SchemaSteps.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The layout's numbered steps on the engine the tests run on (the file, or a server).
namespace {

// The first cell of a statement asked on the connection itself: the program's own connections
// would open the database again, and one of a later revision with a message.
QVariant cell(QSqlDatabase &db, const QString &sql)
{
    // The query is tied to the connection passed in; without the argument Qt would use its default
    // connection.
    QSqlQuery query(db);
    // A failing statement and an empty result both give an invalid QVariant, which toInt() turns
    // into 0. So hasTable answers false and storedRevision answers 0 instead of stopping the test,
    // and the comparison in the caller is what fails.
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

// Looks the name up in the engine's own catalogue. The server's branch lowers it, because unquoted
// names are stored there in lower case, so DatiStudio is found as datistudio, and it keeps to the
// current schema. The SQLite branch compares the name exactly, capitals included, so callers must
// spell it as the table was created.
bool hasTable(QSqlDatabase &db, const QString &table)
{
    return cell(db, (TestDb::onServer() ? QString("SELECT count(*) FROM information_schema.tables "
                                                  "WHERE table_schema = current_schema() AND "
                                                  "table_name = lower('%1')")
                                        : QString("SELECT count(*) FROM sqlite_master WHERE type "
                                                  "= 'table' AND name = '%1'"))
                        .arg(table))
               .toInt() == 1;
}

// Reads the first row without a condition, so it relies on the table holding a single row; two
// tests count the rows for that reason. A database without the table gives 0, which is below the
// first step's number.
int storedRevision(QSqlDatabase &db)
{
    return cell(db, "SELECT revisione FROM zampalog_revisione").toInt();
}

// Steps of a later program: each makes a table of its own, the last one may fail after it.
bool makeSecondTable(Schema::StepRun &run)
{
    // The row is written along with the table so that a test can tell a step that ran to its end
    // from one that only created the table: the 2 is read back later.
    return run.exec("CREATE TABLE prova_due (numero INTEGER)") &&
           run.exec("INSERT INTO prova_due (numero) VALUES (?)", {2});
}
// Has no IF NOT EXISTS, like the step above, so running it twice on one database fails. That is
// how a repeated run would be noticed.
bool makeThirdTable(Schema::StepRun &run)
{
    return run.exec("CREATE TABLE prova_tre (numero INTEGER)");
}
// The table is made first and the failure comes after it, so there is something to roll back. A
// step that failed at its first statement would prove nothing about the transaction.
bool failAfterTheThirdTable(Schema::StepRun &run)
{
    return makeThirdTable(run) && run.exec("INSERT INTO tabella_che_non_esiste VALUES (1)");
}
// Refuses only after its table and row are written, so a refusal too has work to undo. The text
// handed to refuse() is what the test expects in the outcome's problem, letter for letter.
bool refuseAfterTheSecondTable(Schema::StepRun &run)
{
    return makeSecondTable(run) && run.refuse("la tabella prova_due non si può aggiornare");
}

// None leaves the third step out of the list altogether, for the test that needs a database just
// one revision ahead.
enum class Third { None, Passes, Fails };
enum class Second { Passes, Refuses };

// Builds the step list of a later program: the real steps followed by one or two invented ones.
// The real ones must stay in front, since the list stands for the whole history and the database
// under test has already run them.
QList<Schema::Step> laterSteps(Second second, Third third)
{
    // A list of its own, so the appended steps do not reach the program's list or the other tests.
    QList<Schema::Step> steps = Schema::steps();
    // Counted from the program's revision and not written as fixed numbers, so the tests still
    // hold when a real step is added. With revision 9 the invented steps are 10 and 11.
    const int next = Schema::revision() + 1;
    steps.append({next, "a second table",
                  second == Second::Passes ? makeSecondTable : refuseAfterTheSecondTable});
    if (third != Third::None)
        steps.append({next + 1, "a third table",
                      third == Third::Passes ? makeThirdTable : failAfterTheThirdTable});
    return steps;
}

} // namespace

// Lets the enums travel through QTest::addColumn and QFETCH as table columns. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace, and before the
// first use of the types as columns.
Q_DECLARE_METATYPE(Second)
Q_DECLARE_METATYPE(Third)

class SchemaStepsTest : public QObject
{
    Q_OBJECT

private slots:
    // The steps are numbered 1, 2, 3... in order: the revision of a database says which ran.
    void stepsAreNumberedInOrder()
    {
        const QList<Schema::Step> &steps = Schema::steps();
        QVERIFY(!steps.isEmpty());
        // The first step is number 1, which leaves 0 for a database where no revision can be read.
        QCOMPARE(steps.constFirst().revision, 1);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Strictly greater, so a number used twice or out of place fails here. Two steps
            // sharing a number could not be told apart by the revision a database stores.
            if (i > 0)
                QVERIFY(steps.at(i).revision > steps.at(i - 1).revision);
            // qstrlen gives 0 for a null pointer as well, so a step without any description fails
            // like one with an empty text.
            QVERIFY(qstrlen(steps.at(i).description) > 0);
        }
        // The program's revision has to be that of the last step; laterSteps counts on it when it
        // numbers its own steps from revision() + 1.
        QCOMPARE(Schema::revision(), steps.constLast().revision);
    }

    // A database at the last revision has the layout that revision declared: a table or column
    // declared later reaches it only through a new step. So a change to the declared layout is
    // recorded here under the new step's revision.
    void declaredLayoutIsTheLastRevisions()
    {
        // Revision to SHA-256 of the layout text built below. Only the entry of the current
        // revision is compared, so a new step needs a new entry and the earlier ones stay as they
        // are.
        const QMap<int, QByteArray> recorded{
            {1, "bca19171b38d04e1447976476734235f9544ee5d373578415ca591035529db75"},
            {2, "ab68c769e2a24674c60d349f34943c14606e22cf69cf866bb82d22685e52a846"},
            {3, "ebe7dc4037126b9dea35f6e8a4bfb42ebe8790ead5b64decc83df80f5b631604"},
            {4, "3acf6c8fc99df75652d7d188b91ec27c293abc07c7e668fc6d887a98873dcb56"},
            {5, "98e031f92f8d2da2187a42602fbe837fa4c2478621a2ab1fdc8b135d3e0e20ca"},
            {6, "90031a525a60d8deacaf479f2c145be9593cf5b1dded9ec82e2367b238bc847d"},
            {7, "88002170340597a02ed2e3a7c44aea3bd4003d899622ee0220b1c92fa3a6fe8c"},
            {8, "36a37111ee00bec5b9ed8a06c88fb512f45abbaf0793553c121808b24850c46d"},
            {9, "e4cc0770593eb4a2ba7bf57fb8c6ee39fe31b0c063f454a5570711540d758b30"},
        };
        // One line for each table, "name: column definition, column definition", followed by the
        // index statements. Order counts: moving a column or a table changes the hash just as a
        // new definition does.
        QStringList layout;
        for (const Schema::Table &table : Schema::declaredTables()) {
            QStringList columns;
            for (const Schema::Column &column : table.columns)
                columns << column.name + ' ' + column.definition;
            layout << table.name + ": " + columns.join(", ");
        }
        layout << Schema::indexStatements();
        const QByteArray hash =
            QCryptographicHash::hash(layout.join('\n').toUtf8(), QCryptographicHash::Sha256)
                .toHex();
        // A revision with no entry yields an empty value, which never equals the 64 hex digits, so
        // a forgotten entry fails too. The message carries the computed hash, ready to be recorded
        // once the step exists.
        QVERIFY2(recorded.value(Schema::revision()) == hash,
                 qPrintable(QString("The declared layout is not the one recorded for revision %1: "
                                    "add a step for the change (SchemaSteps.cpp), then record "
                                    "%2 under its revision.")
                                .arg(Schema::revision())
                                .arg(QString::fromLatin1(hash))));
    }

    // A database of an earlier revision gets what the later steps add, and whatever else it
    // holds stays.
    void stepsBringAnEarlierDatabaseUp_data()
    {
        // Each row names a revision, the statements that take a current database back to it, and
        // the queries that prove it is back there.
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("undone");
        QTest::addColumn<QStringList>("absent"); // statements that fail until the upgrade
        // From here on the lists come in pairs, one pair for each step: what undoes the step, and
        // queries that can only work once it has run again. A new step needs its own pair, added
        // to every row below, and a row for the revision before it.
        const QStringList outbox{"DROP TABLE CodaInvii", "DROP TABLE InviiInCorso"};
        const QStringList outboxAbsent{"SELECT tipo FROM CodaInvii",
                                       "SELECT tipo FROM InviiInCorso"};
        const QStringList drugs{"DROP TABLE CatalogoFarmaci", "DROP TABLE MovimentiFarmaci",
                                "DROP TABLE ElenchiREV", "DROP TABLE Ricette",
                                "DROP TABLE RigheRicetta"};
        const QStringList drugsAbsent{"SELECT codice_aic FROM CatalogoFarmaci",
                                      "SELECT lotto FROM MovimentiFarmaci",
                                      "SELECT elenco FROM ElenchiREV", "SELECT pin FROM Ricette",
                                      "SELECT codice_ricetta FROM RigheRicetta"};
        const QStringList agenda{"DROP TABLE Appuntamenti",
                                 "ALTER TABLE Anagrafica DROP COLUMN consenso_promemoria"};
        const QStringList agendaAbsent{"SELECT giorno, veterinario FROM Appuntamenti",
                                       "SELECT consenso_promemoria FROM Anagrafica"};
        const QStringList users{"DROP TABLE Utenti"};
        const QStringList usersAbsent{"SELECT nome_utente, ruolo FROM Utenti"};
        const QStringList trail{"DROP TABLE RegistroEventi"};
        const QStringList trailAbsent{"SELECT impronta FROM RegistroEventi"};
        const QStringList story{"DROP TABLE Pesi",
                                "DROP TABLE Vaccinazioni",
                                "DROP TABLE Allegati",
                                "ALTER TABLE Animali DROP COLUMN data_impianto_microchip",
                                "ALTER TABLE Animali DROP COLUMN data_registrazione_sinac",
                                "ALTER TABLE Animali DROP COLUMN stato_sinac",
                                "ALTER TABLE Animali DROP COLUMN numero_passaporto"};
        const QStringList storyAbsent{"SELECT stato_sinac, numero_passaporto FROM Animali",
                                      "SELECT peso FROM Pesi", "SELECT lotto FROM Vaccinazioni",
                                      "SELECT contenuto FROM Allegati"};
        // The rows are cumulative: a database at revision N lacks what every later step adds. The
        // row for 5, for instance, undoes drugs, users, agenda and trail, the work of steps 6 to
        // 9. DatiStudio, dropped only in this row, has no query among the absent ones; the
        // hasTable check after the upgrade covers it.
        QTest::newRow("revision 1, before the clinic's own data")
            << 1
            << QStringList{"DROP TABLE DatiStudio",
                           "ALTER TABLE FattureElettroniche DROP COLUMN tipo_documento"} +
                   outbox + story + drugs + users + agenda + trail
            << QStringList{"SELECT tipo_documento FROM FattureElettroniche"} + outboxAbsent +
                   storyAbsent + drugsAbsent + usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 2, before the kind of each e-invoice file")
            << 2
            << QStringList{"ALTER TABLE FattureElettroniche DROP COLUMN tipo_documento"} + outbox +
                   story + drugs + users + agenda + trail
            << QStringList{"SELECT tipo_documento FROM FattureElettroniche"} + outboxAbsent +
                   storyAbsent + drugsAbsent + usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 3, before the outbox")
            << 3 << outbox + story + drugs + users + agenda + trail
            << outboxAbsent + storyAbsent + drugsAbsent + usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 4, before the animal's story")
            << 4 << story + drugs + users + agenda + trail
            << storyAbsent + drugsAbsent + usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 5, before the drug catalogue")
            << 5 << drugs + users + agenda + trail
            << drugsAbsent + usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 6, before a login for each person")
            << 6 << users + agenda + trail << usersAbsent + agendaAbsent + trailAbsent;
        QTest::newRow("revision 7, before the appointments")
            << 7 << agenda + trail << agendaAbsent + trailAbsent;
        QTest::newRow("revision 8, before the trail of events") << 8 << trail << trailAbsent;
    }
    // Makes an earlier database by working backwards: a current one is filled, stripped of what
    // the later steps add, and marked with the older number. The upgrade then has to restore what
    // is missing without touching the client and the patient.
    void stepsBringAnEarlierDatabaseUp()
    {
        QFETCH(int, from);
        QFETCH(QStringList, undone);
        QFETCH(QStringList, absent);
        WorkFolder folder;
        Fixtures::client("Bianchi", "Anna");
        Fixtures::patient("Fido", 1);
        // This one connection serves the whole test. Opening another after the tables are dropped
        // could run the upgrade by itself, before the checks on the earlier state.
        const Connection earlier;
        QSqlDatabase db = earlier.database();
        QSqlQuery query(db);
        for (const QString &statement : std::as_const(undone))
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        // The number has to go back along with the tables, because the upgrade goes by it to
        // choose the steps to run.
        QVERIFY(query.exec(QString("UPDATE zampalog_revisione SET revisione = %1").arg(from)));
        // Proves that the starting point is really the earlier one. Without this, a statement
        // missing from undone would let the queries after the upgrade succeed with no step having
        // done anything.
        for (const QString &statement : std::as_const(absent))
            QVERIFY2(!query.exec(statement), qPrintable(statement));

        // The same queries that failed above must now succeed, which ties the change to the steps.
        QVERIFY(Schema::upgrade(db).ok);
        QCOMPARE(storedRevision(db), Schema::revision());
        for (const QString &statement : std::as_const(absent))
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        QVERIFY(hasTable(db, "DatiStudio"));
        // From here rows are written, not just read: a column may exist and still refuse the
        // values that the program stores in it.
        QVERIFY(query.exec("INSERT INTO DatiStudio (chiave, valore) VALUES ('prova', 'uno')"));
        QVERIFY2(query.exec("INSERT INTO FattureElettroniche (progressivo, anno_riferimento, "
                            "numerofattura, nome_file, tipo_documento) VALUES (1, 2026, 1, "
                            "'prova.xml', 'TD01')"),
                 qPrintable(query.lastError().text()));
        QCOMPARE(cell(db, "SELECT tipo_documento FROM FattureElettroniche").toString(),
                 QString("TD01"));
        QVERIFY2(query.exec("INSERT INTO CodaInvii (tipo, chiave, stato) VALUES ('sts', 'f', "
                            "'inviato')"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO InviiInCorso (tipo, postazione) VALUES ('sts', 'p')"),
                 qPrintable(query.lastError().text()));
        // The client and the patient entered before the upgrade are still there, once each and
        // under the same name.
        QCOMPARE(cell(db, "SELECT COUNT(*) FROM Anagrafica").toInt(), 1);
        QCOMPARE(cell(db, "SELECT Nome FROM Animali").toString(), QString("Fido"));
        QVERIFY(query.exec("INSERT INTO Pesi (codice_paziente, data, peso) VALUES (1, "
                           "'2026-05-04', 12.5)"));
        // The code 104512018 goes into the catalogue first, since the movement and the
        // prescription line below refer to it.
        QVERIFY2(query.exec("INSERT INTO CatalogoFarmaci (codice_aic, medicinale_veterinario) "
                            "VALUES ('104512018', 'AMOXIVET')"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO MovimentiFarmaci (codice_aic, lotto, confezioni) VALUES "
                            "('104512018', 'L1', 3)"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO ElenchiREV (elenco, dal, al) VALUES ('Scarico "
                            "settimanale', '2026-05-04', '2026-05-10')"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO Ricette (Codice_paziente, numero_ricetta, pin) VALUES (1, "
                            "'1234567890123', '4817')"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO RigheRicetta (codice_ricetta, codice_aic, confezioni) "
                            "VALUES (1, '104512018', 1)"),
                 qPrintable(query.lastError().text()));
    }

    // The one login of an earlier database becomes its first user, an administrator, and leaves
    // Accesso; a database whose Accesso is empty comes up with no user (a first start).
    void accessLoginBecomesTheFirstAdministrator_data()
    {
        QTest::addColumn<bool>("withLogin");
        QTest::newRow("one login") << true;
        QTest::newRow("no login yet") << false;
    }
    void accessLoginBecomesTheFirstAdministrator()
    {
        QFETCH(bool, withLogin);
        WorkFolder folder;
        const Connection earlier;
        QSqlDatabase db = earlier.database();
        QSqlQuery query(db);
        QVERIFY(query.exec("DROP TABLE Utenti"));
        // Back to 3, yet only Utenti was dropped. The steps from 4 on therefore run over tables
        // and columns that are already there, and the upgrade must still succeed.
        QVERIFY(query.exec("UPDATE zampalog_revisione SET revisione = 3"));
        // Compared as plain text at the end: the step has to carry the hash over unchanged, since
        // a password can only be checked against the very string that was stored.
        const QString hash = "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$abc";
        if (withLogin) {
            query.prepare("INSERT INTO Accesso (riga, utente, hash) VALUES (1, 'Medico', ?)");
            query.addBindValue(hash);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        QVERIFY(Schema::upgrade(db).ok);
        QCOMPARE(storedRevision(db), Schema::revision());
        // Zero in both rows of the table: the login is moved, not copied, so there are never two
        // places that hold it.
        QCOMPARE(cell(db, "SELECT count(*) FROM Accesso").toInt(), 0);
        QCOMPARE(cell(db, "SELECT count(*) FROM Utenti").toInt(), withLogin ? 1 : 0);
        // With no login there is no user to read, and the next() below would fail.
        if (!withLogin)
            return;
        QVERIFY(query.exec("SELECT nome_utente, hash, ruolo, attivo, tentativi_falliti, "
                           "cambio_password FROM Utenti"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("Medico"));
        QCOMPARE(query.value(1).toString(), hash);
        QCOMPARE(query.value(2).toString(), QString("Amministratore"));
        // In the order of the SELECT: attivo is 1, tentativi_falliti is 0 and cambio_password is
        // 0, so the person goes on with the login as it was.
        QCOMPARE(query.value(3).toInt(), 1);
        QCOMPARE(query.value(4).toInt(), 0);
        QCOMPARE(query.value(5).toInt(), 0);
    }

    // A new database is made at the program's revision, with the program's version beside it.
    void newDatabaseHasTheProgramsRevision()
    {
        WorkFolder folder;
        const Connection connection;
        QVERIFY(connection.isOpen());
        QSqlDatabase db = connection.database();
        // Exactly one row, since the revision is read without a condition and a second row would
        // make the answer depend on their order.
        QCOMPARE(cell(db, "SELECT count(*) FROM zampalog_revisione").toInt(), 1);
        QCOMPARE(storedRevision(db), Schema::revision());
        QCOMPARE(cell(db, "SELECT versione_programma FROM zampalog_revisione").toString(),
                 ProgramVersion::text());
        // The build's version: numbers and dots ("1.0").
        QVERIFY2(
            QRegularExpression("^[0-9]+(\\.[0-9]+)+$").match(ProgramVersion::text()).hasMatch(),
            qPrintable(ProgramVersion::text()));
    }

    // Each step is a transaction of its own: a step that fails is rolled back whole and leaves
    // the database at the revision before it, with what the steps before it made.
    void eachStepIsOneTransaction_data()
    {
        // Besides the two kinds of step, each row states what must be left afterwards: how far the
        // revision moved, which tables exist and what reason is given.
        QTest::addColumn<Second>("second");
        QTest::addColumn<Third>("third");
        QTest::addColumn<int>("stepsRun"); // of the two steps after the program's
        QTest::addColumn<bool>("secondTable");
        QTest::addColumn<bool>("thirdTable");
        QTest::addColumn<QString>("problem");
        QTest::newRow("every step runs")
            << Second::Passes << Third::Passes << 2 << true << true << QString();
        // The second step was complete before the third began, so its table stays and the revision
        // moves by one.
        QTest::newRow("the third step fails")
            << Second::Passes << Third::Fails << 1 << true << false << QString();
        // The third step would pass, but it must not be tried after a refusal: a database cannot
        // skip a step.
        QTest::newRow("the second step refuses")
            << Second::Refuses << Third::Passes << 0 << false << false
            << QString("la tabella prova_due non si può aggiornare");
    }
    void eachStepIsOneTransaction()
    {
        QFETCH(Second, second);
        QFETCH(Third, third);
        QFETCH(int, stepsRun);
        QFETCH(bool, secondTable);
        QFETCH(bool, thirdTable);
        QFETCH(QString, problem);
        WorkFolder folder;
        const Connection connection;
        QVERIFY(connection.isOpen());
        QSqlDatabase db = connection.database();
        QCOMPARE(storedRevision(db), Schema::revision());
        // Starting from revision 9, the three rows must end at 11, 10 and 9.
        const int revision = Schema::revision() + stepsRun;

        // The database is already at the program's revision, so of the whole list only the
        // invented steps are left to run.
        const Schema::Outcome outcome = Schema::upgradeThrough(db, laterSteps(second, third));
        const bool passes = stepsRun == 2;
        QCOMPARE(outcome.ok, passes);
        QCOMPARE(outcome.problem, problem);
        // A failed statement leaves an SQL error and no problem text; a refusal leaves its text
        // and no SQL error. The two are told apart by these fields.
        QCOMPARE(outcome.error.isValid(), third == Third::Fails);
        QVERIFY(!outcome.newer());
        QCOMPARE(storedRevision(db), revision);
        QCOMPARE(cell(db, "SELECT count(*) FROM zampalog_revisione").toInt(), 1);
        QCOMPARE(hasTable(db, "prova_due"), secondTable);
        QCOMPARE(hasTable(db, "prova_tre"), thirdTable);
        if (secondTable)
            QCOMPARE(cell(db, "SELECT numero FROM prova_due").toInt(), 2);

        // Run again, the steps already run are not run again (their tables would be made twice).
        const Schema::Outcome again = Schema::upgradeThrough(db, laterSteps(second, third));
        // With everything done there is nothing left and the answer is still ok. In the other rows
        // the step that failed or refused is tried again and ends the same way, with the revision
        // where it was.
        QCOMPARE(again.ok, passes);
        QCOMPARE(storedRevision(db), revision);
    }

    // A database that a later program brought to a revision this program does not know is read,
    // never written: the user is told once which version of Zampalog it needs, every write is
    // refused with the same reason, and the database stays exactly as it was.
    void databaseOfALaterRevisionIsOnlyRead()
    {
        WorkFolder folder;
        Fixtures::client("Bianchi", "Anna");
        {
            const Connection later;
            QSqlDatabase db = later.database();
            // One step beyond the program's is enough to make the revision unknown to it.
            QVERIFY(Schema::upgradeThrough(db, laterSteps(Second::Passes, Third::None)).ok);
            QSqlQuery query(db);
            // A version different from this program's, so the message can be checked for naming
            // both, each in its place.
            QVERIFY(query.exec("UPDATE zampalog_revisione SET versione_programma = '9.4'"));
        }
        // Taken before the program opens the file again, so that opening itself is covered by the
        // comparison at the end. On a server there is no file to compare.
        const QByteArray before =
            TestDb::onServer() ? QByteArray() : Safety::fingerprint(DatabaseFile::path());

        // Has to exist before the connection, because the message is given while the database is
        // being opened.
        MessageLog log;
        const Connection connection;
        QVERIFY(connection.isOpen());
        QVERIFY(DatabaseFile::isReadOnly(connection));
        QList<Message> told = log.take();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QString("ERRORE"));
        for (const QString &part :
             {QString("aggiornato da Zampalog 9.4"),
              QString("di questa (%1)").arg(ProgramVersion::text()),
              QString("serve Zampalog 9.4 o successiva"), QString("sola lettura")})
            QVERIFY2(told.first().text.contains(part), qPrintable(told.first().text));

        // Reads work.
        Query read(connection, "SELECT COUNT(*) AS n FROM Anagrafica");
        QVERIFY(read.exec() && read.next());
        QCOMPARE(read.text("n"), QString("1"));
        // Writes are refused, a statement and a transaction alike, with the reason.
        Query insert(connection, "INSERT INTO Agendanote (Tipo_nota) VALUES ('nota')");
        QVERIFY(!insert.exec());
        const Transaction transaction(connection);
        QVERIFY(!transaction.isActive());
        // How many messages the two refusals give is left open, but there is at least one, and
        // each must carry the whole reason and the way out.
        told = log.take();
        QVERIFY(!told.isEmpty());
        for (const Message &refused : std::as_const(told))
            for (const QString &part : {QString("sola lettura"), QString("Zampalog 9.4"),
                                        QString("Installare quella versione di Zampalog")})
                QVERIFY2(refused.text.contains(part), qPrintable(refused.text));
        if (TestDb::onServer()) {
            // The server itself refuses the session's writes.
            QSqlQuery past(connection.database());
            QVERIFY(!past.exec("INSERT INTO agendanote (tipo_nota) VALUES ('nota')"));
            // 25006 is the SQLSTATE for a write in a read-only transaction, so the refusal is for
            // that reason and not for a mistake in the statement. The plain QSqlQuery goes past
            // the program's own check.
            QCOMPARE(past.lastError().nativeErrorCode(), QString("25006"));
        }
        // Another connection of the run opens read-only too, without telling again.
        {
            const Connection second;
            QVERIFY(second.isOpen());
            QVERIFY(DatabaseFile::isReadOnly(second));
        }
        // The earlier messages were taken out above, so anything found here would come from the
        // second connection.
        QCOMPARE(log.takeSummary(), QStringList());

        QSqlDatabase db = connection.database();
        QCOMPARE(storedRevision(db), Schema::revision() + 1);
        QCOMPARE(cell(db, "SELECT versione_programma FROM zampalog_revisione").toString(),
                 QString("9.4"));
        QVERIFY(hasTable(db, "prova_due"));
        // Neither the refused insert nor the refused transaction left a row behind.
        QCOMPARE(cell(db, "SELECT COUNT(*) FROM Agendanote").toInt(), 0);
        if (!TestDb::onServer()) {
            QCOMPARE(cell(db, "PRAGMA user_version").toInt(), Schema::Version);
            // The file is the same byte for byte, so not even opening and reading it changed
            // anything in it.
            QCOMPARE(Safety::fingerprint(DatabaseFile::path()), before);
        }
    }
};

ZAMPALOG_TEST(SchemaStepsTest)
#include "SchemaStepsTest.moc"
