/*
 * Puts the database file into awkward states and drives real screens and connections against it,
 * checking which messages appear and whether the file changes. Tests work in a folder of their
 * own. A Shell plays the other program that locks, alters or inspects the file, and is let go
 * before the step that needs the file free. Where a file must stay untouched, its fingerprint is
 * taken after the set-up and compared once the screens are done. Taking the log empties it, so a
 * later take shows just what the latest action said.
 */
#include "SafetyFixtures.h"

#include "core/db/Schema.h"
#include "core/db/SchemaSteps.h"
#include "core/safety/Backup.h"
#include "core/safety/Export.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <optional>

using namespace Safety;

namespace {

// The client search also lists the client's patients.
const QStringList noPatient = {"Notice:Zampalog:Nessun Paziente trovato"};

// Goes through the program's own database access, so a test that calls it first in an empty folder
// gets a file with the program's layout, which a Shell can then alter.
void addClient(const QString &surname, const QString &firstName, const QString &city)
{
    TestDb::exec("INSERT INTO Anagrafica (cognome, nome, citta) VALUES (?, ?, ?)",
                 {surname, firstName, city});
}

// Returns the screen it was given, so a caller can nest Ui::open in the call and still read the
// result. The city found is read from Text3.
QWidget *search(QWidget *screen, const QString &surname, const QString &firstName)
{
    Ui::setText(screen, "Text1", surname);
    Ui::setText(screen, "Text2", firstName);
    Ui::click(screen, "Command1");
    return screen;
}

// Saves a note through its screen, as the receptionist would.
void saveNote(const QString &text)
{
    // Opens a fresh screen for each note and leaves it open; the tests that compare fingerprints
    // afterwards call Ui::closeAll.
    QWidget *screen = Ui::open("InserisciNota");
    Ui::setText(screen, "Text1", "13/12/26");
    screen->findChild<QPlainTextEdit *>("Text2")->setPlainText(text);
    Ui::click(screen, "Command1");
}

// The parts are looked for one by one, so the wording between them is free to change. A failed
// check here leaves this helper only: the calling test is marked as failed but runs on.
void expectError(const Message &message, const QStringList &parts)
{
    QCOMPARE(message.title, QString("ERRORE"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    for (const QString &part : parts)
        QVERIFY2(message.text.contains(part), qPrintable(message.text));
}

} // namespace

// Holds no fields, so the slots share nothing through the object and can run alone. A slot whose
// name ends in _data supplies the rows for the test it is named after, which then runs once per
// row.
class DatabaseStatesTest : public QObject
{
    Q_OBJECT

private slots:
    // A screen opened while another program held the lock works once the lock is released.
    void screenOpenedWhileLockedWorksAfterwards()
    {
        WorkFolder folder;
        MessageLog log;
        addClient("Bianchi", "Anna", "Parma");
        {
            // In WAL mode an exclusive transaction still lets others read, so the screen would not
            // notice it. With a rollback journal it shuts readers out too.
            Shell shell;
            QVERIFY(shell.exec("PRAGMA journal_mode=DELETE"));
        }
        // Declared outside the block because the screen has to outlive the lock.
        QWidget *screen = nullptr;
        {
            Shell other;
            QVERIFY(other.exec("BEGIN EXCLUSIVE"));
            screen = Ui::open("LeggiAnagrafe");
            const QList<Message> messages = log.take();
            QCOMPARE(messages.size(), 1);
            expectError(messages[0], {"in uso da un altro programma", "riprovare",
                                      "Messaggio del database: database is locked"});
            // Nothing was written under the lock, so the rollback just frees the file.
            QVERIFY(other.exec("ROLLBACK"));
        }
        // The search uses the screen that met the lock, not a new one: what failed at its opening
        // must recover without the user closing it.
        search(screen, "Bianchi", "Anna");
        QCOMPARE(log.takeSummary(), noPatient);
        QCOMPARE(Ui::text(screen, "Text3"), QString("Parma"));
    }

    // Every action that meets a connection that still cannot open says why, once: the
    // connection and its statements in one action show one message.
    void failedOperationIsReportedEveryTime()
    {
        WorkFolder folder;
        // A folder bearing the database's name makes opening fail for certain, since SQLite cannot
        // open a directory as a file.
        QDir(folder.path()).mkdir("prova97_2.sqlite");
        MessageLog log;
        const Connection db;
        QCOMPARE(log.take().size(), 1);
        // Still the same action as the connection above, whose message was already taken: the
        // statement fails, but adds no second message.
        Query first(db, "SELECT COUNT(*) FROM Anagrafica");
        QVERIFY(!first.exec());
        QCOMPARE(log.take().size(), 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The action is over: the program went back to its event loop.
            QCoreApplication::processEvents();
            // Two statements fail in each round but one message is due, so the two rounds give
            // four failures and two messages.
            Query query(db, "SELECT COUNT(*) FROM Anagrafica");
            QVERIFY(!query.exec());
            QVERIFY(!Query(db, "SELECT COUNT(*) FROM Pazienti").exec());
            const QList<Message> messages = log.take();
            QCOMPARE(messages.size(), 1);
            expectError(messages[0], {"Impossibile aprire il database", "Messaggio del database"});
        }
    }

    void readOnlyDatabaseReadsAndRefusesSaves_data()
    {
        // The flag picks what loses its write permission, the folder or the file; the reason is
        // the phrase that the refusal must contain to tell the two apart.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file in rollback mode") << false << "DELETE"
                                               << "il file";
        // The file's own mode stays as it was here. What fails is creating the journal that SQLite
        // needs beside the file before it can write.
        QTest::newRow("folder") << true << "DELETE"
                                << "la cartella";
        // The file as the program leaves it, in a folder without its shared-memory index.
        QTest::newRow("folder, file in WAL mode") << true << "WAL"
                                                  << "la cartella";
    }

    void readOnlyDatabaseReadsAndRefusesSaves()
    {
        QFETCH(bool, folder);
        QFETCH(QString, journal);
        QFETCH(QString, reason);
        WorkFolder work;
        addClient("Bianchi", "Anna", "Parma");
        {
            Shell shell;
            // The mode is set before the permissions go, as changing it writes to the file.
            QVERIFY(shell.exec("PRAGMA journal_mode=" + journal));
        }
        // The last connection to close a WAL file removes this index. One left behind would give
        // the reader something to use and the WAL row would test an easier case.
        QVERIFY(!QFileInfo::exists(DatabaseFile::path() + "-shm"));
        const QString target = folder ? work.path() : DatabaseFile::path();
        const int mode = modeOf(target);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), folder ? 0555 : 0444) == 0);
        // Taken once the set-up is over and before the first screen opens, so a difference at the
        // end can only come from what the program did.
        const QByteArray before = fingerprint(DatabaseFile::path());
        {
            MessageLog log;
            QWidget *screen = search(Ui::open("LeggiAnagrafe"), "Bianchi", "Anna");
            // Nothing but the usual notice: reading a read-only file is no reason for a warning,
            // which comes with the first save.
            QCOMPARE(log.takeSummary(), noPatient);
            QCOMPARE(Ui::text(screen, "Text3"), QString("Parma"));

            saveNote("Richiamo vaccino");
            const QList<Message> messages = log.take();
            QCOMPARE(messages.size(), 1);
            expectError(messages[0], {"sola lettura", reason, "non è stata salvata",
                                      "Messaggio del database: attempt to write a readonly"});
            Ui::closeAll();
        }
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
        // Without write permission on the folder its contents could not be deleted, so the mode is
        // put back before the work folder goes.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(mode)) == 0);
    }

    // In a folder that cannot be written, the copies and the export still read the database
    // (a file in WAL mode, no shared-memory index), and nothing is written beside it.
    void readOnlyFolderIsCopiedAndExported()
    {
        WorkFolder work;
        MessageLog log;
        addClient("Bianchi", "Anna", "Parma");
        addClient("Rossi", "Mario", "Lodi");
        QCOMPARE(Shell().value("PRAGMA journal_mode"), QString("wal"));
        // Only this subfolder becomes read-only; the copy and the export go to its siblings, which
        // stay writable.
        const QString data = work.filePath("studio");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QFile::rename(DatabaseFile::path(), QDir(data).filePath("prova97_2.sqlite")));
        // The current folder has not changed yet, so the path still leads to the old place, and
        // this clears what may remain there.
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(DatabaseFile::path() + QString::fromLatin1(suffix));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0555) == 0);
        // The database path follows the current folder: from here on it means the moved file.
        QVERIFY(QDir::setCurrent(data));
        const QStringList before = QDir(data).entryList(QDir::Files | QDir::Hidden);

        // No log came along with the file, so finding both clients shows that their rows are in
        // the main file.
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Anagrafica").toInt(), 2);
        FixedDay day(QDate(2026, 12, 13)); // the copy is rotated by today
        const Backup::Result copy =
            Backup::make(work.filePath("chiavetta"), QDate(2026, 12, 13), DatabaseFile::path());
        QVERIFY2(copy.ok, qPrintable(copy.error));
        QCOMPARE(Shell(copy.path).value("SELECT group_concat(cognome) FROM Anagrafica"),
                 QString("Bianchi,Rossi"));
        const Export::Result exported =
            Export::toCsv(work.filePath("archivio"), DatabaseFile::path());
        QVERIFY2(exported.ok, qPrintable(exported.error));
        QFile clients(work.filePath("archivio/Anagrafica.csv"));
        QVERIFY(clients.open(QIODevice::ReadOnly));
        QVERIFY(clients.readAll().contains("Rossi"));
        // Hidden files are listed too, so a temporary file with a dotted name would also be
        // noticed.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(log.takeSummary(), QStringList());

        QVERIFY(QDir::setCurrent(work.path()));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0700) == 0);
    }

    // A connection let go while a screen's connection lives is kept for the next one (a save
    // costs one transaction); any change to the file since then means a fresh open, which sees
    // the file as it is now.
    void releasedConnectionIsKeptUnlessTheFileChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("city");
        // The empty change matches no branch of the test, so this is the one row where the
        // released connection must come back.
        QTest::newRow("nothing") << "" << true << "Parma";
        QTest::newRow("file put in its place") << "replace" << false << "Modena";
        QTest::newRow("file made read-only") << "read-only" << false << "Parma";
        // The content is the same, so the city cannot show the difference: only the connection's
        // name can.
        QTest::newRow("main file changed behind the program") << "touch" << false << "Parma";
        // The new folder has no clients, so the query returns no row and the city compares as an
        // empty string.
        QTest::newRow("another working folder") << "folder" << false << "";
    }
    void releasedConnectionIsKeptUnlessTheFileChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QFETCH(QString, city);
        WorkFolder work;
        addClient("Bianchi", "Anna", "Parma");
        // Must live through the whole test: if it went, releasing the next one would end the
        // thread's last connection and nothing would be kept.
        const Connection screen;
        QString released;
        {
            const Connection save;
            QVERIFY(save.isOpen());
            QVERIFY(save.name() != screen.name());
            // The name is noted because it outlives the object and tells later whether the same
            // connection was handed out again.
            released = save.name();
        }
        const QString path = DatabaseFile::path();
        const int mode = modeOf(path);
        std::optional<WorkFolder> other;
        if (change == "replace") {
            // A copy with another city renamed into place, as a restore does.
            {
                Shell shell;
                // Empties the log into the main file first, so no old log content is left to be
                // applied to the file that takes its place.
                QVERIFY(shell.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
                QVERIFY(shell.exec(QString("VACUUM INTO '%1.new'").arg(path)));
            }
            QVERIFY(Shell(path + ".new").exec("UPDATE Anagrafica SET citta = 'Modena'"));
            // The system call replaces an existing target in one step, whereas QFile::rename
            // refuses to overwrite one.
            QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else if (change == "read-only") {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        } else if (change == "touch") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Five seconds ahead is sure to differ from the present time stamp, even on a file
            // system that stores times coarsely.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                     QFileDevice::FileModificationTime));
        } else if (change == "folder") {
            // Held in an optional outside the branches, so the second folder stays in use while
            // the next connection opens.
            other.emplace();
        }
        {
            const Connection next;
            QVERIFY(next.isOpen());
            // With nothing changed the names must be equal; in the other rows a repeated name
            // would mean that a stale connection was reused.
            QCOMPARE(next.name() == released, kept);
            QCOMPARE(DatabaseFile::isReadOnly(next), change == "read-only");
            // Two live connections never share a handle.
            const Connection another;
            QVERIFY(another.name() != next.name());
            Query query(next, "SELECT citta FROM Anagrafica WHERE cognome = 'Bianchi'");
            QVERIFY(query.exec());
            QCOMPARE(query.next() ? query.text("citta") : QString(), city);
        }
        other.reset();
        // Both path and mode were read before the change, so this restores the first folder's file
        // in every row.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
    }

    // The last connection of a thread closes every kept one: nothing holds the file, so a
    // restore or an import finds it free.
    void lastConnectionLeavesTheFileFree()
    {
        WorkFolder work;
        {
            // Objects go in reverse order: the second is released while the first still lives,
            // which is when it would be kept. The end of the first must then close both.
            const Connection screen;
            const Connection save;
            QVERIFY(save.isOpen());
        }
        // SQLite deletes the log when the last connection to the file closes, so a log still there
        // would betray an open one.
        QVERIFY(!QFile::exists(DatabaseFile::path() + "-wal"));
    }

    // A damaged file is said so once, names the latest copy, and is never written.
    void damagedDatabaseIsNeverWritten()
    {
        WorkFolder folder;
        addClient("Bianchi", "Anna", "Parma");
        fillClients(600);
        // Made before the damage, so that there is a good copy for the messages to name.
        const Backup::Result copy = Backup::make(Backup::folder());
        QVERIFY2(copy.ok, qPrintable(copy.error));
        damagePages(4, 7);
        const QByteArray before = fingerprint(DatabaseFile::path());

        MessageLog log;
        QWidget *screen = Ui::open("LeggiAnagrafe");
        QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        expectError(messages[0], {"danneggiato", "sola lettura",
                                  QDir::toNativeSeparators(copy.path), "zampalog --restore"});

        saveNote("Richiamo vaccino");
        messages = log.take();
        QCOMPARE(messages.size(), 1);
        expectError(messages[0], {"sola lettura", "danneggiato", copy.path});
        search(screen, "Bianchi", "Anna"); // reads what it can, says what it cannot
        // How many messages the search gives depends on which pages it meets, so they are dropped
        // uncounted.
        log.clear();
        Ui::closeAll();
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
    }

    // An older file gets the missing columns; its rows stay, its saves work.
    void olderLayoutIsUpgraded()
    {
        WorkFolder folder;
        {
            // The shell creates the file, so the program meets these tables at its first opening
            // and has not laid out anything itself.
            Shell shell;
            QVERIFY(shell.exec("CREATE TABLE Anagrafica (Codice_cliente INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, cognome TEXT, nome TEXT, citta TEXT)"));
            QVERIFY(shell.exec("INSERT INTO Anagrafica (cognome, nome, citta) VALUES "
                               "('Bianchi', 'Anna', 'Parma')"));
            QVERIFY(shell.exec("CREATE TABLE Fatture (anno_riferimento INTEGER NOT NULL, "
                               "numerofattura INTEGER NOT NULL, Codice_cliente TEXT, "
                               "UNIQUE (anno_riferimento, numerofattura))"));
        }
        MessageLog log;
        QWidget *screen = search(Ui::open("LeggiAnagrafe"), "Bianchi", "Anna");
        QCOMPARE(log.takeSummary(), noPatient);
        QCOMPARE(Ui::text(screen, "Text3"), QString("Parma"));
        // The version is stamped as well, and not just the columns added.
        QCOMPARE(TestDb::scalar("PRAGMA user_version").toInt(), Schema::Version);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM pragma_table_info('Anagrafica') "
                                "WHERE name IN ('e_mail', 'tipo_persona')")
                     .toInt(),
                 2);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM pragma_table_info('Fatture') "
                                "WHERE name = 'Tipo_Pagamento'")
                     .toInt(),
                 1);
        // Added columns compare without regard to case, as the declared ones do.
        TestDb::exec("UPDATE Anagrafica SET e_mail = 'Anna@Example.it'");
        // The stored address has capitals and the one sought has none, so the count is 1 only if
        // the added column ignores case.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica WHERE e_mail = 'anna@example.it'")
                     .toInt(),
                 1);
        // Neither table made above has a column for a note, so this save depends on what the
        // upgrade added.
        saveNote("Richiamo vaccino");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
    }

    // A table that lacks a column that cannot be added is reported; the file stays as it was.
    void layoutThatCannotBeUpgradedIsLeftUntouched()
    {
        WorkFolder folder;
        {
            Shell shell;
            // The missing numerofattura is declared NOT NULL with no default in the older layout
            // above, and SQLite cannot add such a column to a table.
            QVERIFY(shell.exec("CREATE TABLE Fatture (anno_riferimento INTEGER NOT NULL, "
                               "Codice_cliente TEXT)"));
            // This table lacks only columns that could be added, as the test above shows. They
            // must not be: one table that cannot be upgraded leaves the whole file alone.
            QVERIFY(shell.exec("CREATE TABLE Anagrafica (Codice_cliente INTEGER PRIMARY KEY, "
                               "cognome TEXT, nome TEXT, citta TEXT)"));
            QVERIFY(shell.exec("INSERT INTO Anagrafica (cognome, nome, citta) VALUES "
                               "('Bianchi', 'Anna', 'Parma')"));
        }
        const QByteArray before = fingerprint(DatabaseFile::path());
        MessageLog log;
        QWidget *screen = Ui::open("LeggiAnagrafe");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        expectError(messages[0], {"Fatture", "numerofattura", "non è stato modificato"});
        search(screen, "Bianchi", "Anna");
        log.clear(); // the old table lacks columns the screen reads
        saveNote("Richiamo vaccino");
        const QList<Message> refused = log.take();
        QCOMPARE(refused.size(), 1);
        expectError(refused[0], {"sola lettura"});
        Ui::closeAll();
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
    }

    // A file that a later version of Zampalog brought to a revision this one does not know: the
    // first screen says which version it needs, searches work, saves are refused, and the file
    // stays exactly as it was, also for the export.
    void fileOfALaterRevisionIsOnlyRead()
    {
        WorkFolder folder;
        addClient("Bianchi", "Anna", "Parma");
        {
            Shell shell;
            // One above the revision this program knows, whatever that is, so the test holds as
            // the schema grows. The version text in the same row is what the message must quote.
            QVERIFY(shell.exec(QString("UPDATE zampalog_revisione SET revisione = %1, "
                                       "versione_programma = '2.3'")
                                   .arg(Schema::revision() + 1)));
            // A table this version knows nothing about, used below to show that the export takes
            // what the file holds and not a fixed list.
            QVERIFY(shell.exec("CREATE TABLE DatiFuturi (valore TEXT)"));
        }
        const QByteArray before = fingerprint(DatabaseFile::path());
        MessageLog log;
        QWidget *screen = Ui::open("LeggiAnagrafe");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        expectError(messages[0], {"aggiornato da Zampalog 2.3", "serve Zampalog 2.3 o successiva",
                                  "non è stato modificato", "sola lettura"});
        search(screen, "Bianchi", "Anna");
        QCOMPARE(log.takeSummary(), noPatient);
        QCOMPARE(Ui::text(screen, "Text3"), QString("Parma"));
        saveNote("Richiamo vaccino");
        const QList<Message> refused = log.take();
        QCOMPARE(refused.size(), 1);
        expectError(refused[0], {"sola lettura", "Zampalog 2.3", "non è stata salvata",
                                 "Installare quella versione di Zampalog"});
        Ui::closeAll();
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
        QVERIFY(Export::toCsv(folder.filePath("csv"), DatabaseFile::path()).ok);
        QVERIFY(QFile::exists(folder.filePath("csv/DatiFuturi.csv")));
        // The revision table is the program's own bookkeeping and stays out of the export.
        QVERIFY(!QFile::exists(folder.filePath("csv/zampalog_revisione.csv")));
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
    }

    void filesAreTheOwnersOnly()
    {
        WorkFolder folder;
        addClient("Bianchi", "Anna", "Parma");
        // Keeps a connection open because the log and its index exist only while one is.
        const Connection open;
        for (const char *suffix : {"", "-wal", "-shm"})
            QCOMPARE(modeOf(DatabaseFile::path() + suffix), 0600);
        const Backup::Result copy = Backup::make(Backup::folder());
        QVERIFY(copy.ok);
        QCOMPARE(modeOf(copy.path), 0600);
        // A folder also needs the execute permission to be entered, hence 0700 where the files
        // have 0600.
        QCOMPARE(modeOf(Backup::folder()), 0700);
    }

    void existingFileIsTightened()
    {
        WorkFolder folder;
        {
            Shell shell;
            // Gives the test an existing file with no tables in it, made outside the program.
            QVERIFY(shell.exec("PRAGMA user_version = 0"));
        }
        // Sets a mode that lets group and others read, whatever the umask gave. Opening alone must
        // then take those permissions away, from 0644 to 0600.
        QVERIFY(::chmod(QFile::encodeName(DatabaseFile::path()).constData(), 0644) == 0);
        const Connection open;
        QVERIFY(open.isOpen());
        QCOMPARE(modeOf(DatabaseFile::path()), 0600);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it for the test to link.
ZAMPALOG_TEST(DatabaseStatesTest)
#include "DatabaseStatesTest.moc"
