/*
 * Tests the backup copies of the database from creation to restore, together with the CSV export,
 * the automatic copies and the commands that start them. Most tests build a small database in a
 * work folder, call Backup or the command line, then look at the files left on disk: their names,
 * modes, contents and number. Copies are made under a temporary hidden name and counted when they
 * carry their final dated one, and the rotation goes by the dates in those names. Restores are
 * also checked against other users of the database, through DatabaseLock and through saves made
 * from another thread.
 */
#include "SafetyFixtures.h"

#include "cli/CommandLine.h"
#include "core/db/DatabaseLock.h"
#include "core/safety/Backup.h"
#include "core/safety/Export.h"
#include "shell/BackupSchedule.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Safety;

namespace {

// Runs a command inside this process. The first argument stands for the program's name, as in
// main. When CommandLine::run gives no exit code, the result is -1, which differs from the 0, 1
// and 2 the tests expect.
int run(const QStringList &arguments)
{
    return CommandLine::run(QStringList{"zampalog"} + arguments).value_or(-1);
}

// Worked out at each call from the current directory and not kept, so it follows the directory in
// use at that moment.
QString backupFolder()
{
    return QDir::current().filePath("backup");
}

// What a command prints on standard error while it lives.
class ErrorOutput
{
public:
    ErrorOutput()
    {
        // Text already waiting in the buffer belongs to whatever ran before, so it goes to the
        // real standard error before the switch.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        // Opening creates the file and gives it the descriptor that takes the place of standard
        // error. Redirecting the descriptor itself also catches output that does not pass through
        // Qt.
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // When a failed check leaves the test before take is called, standard error still comes back,
    // and the report of the failure can be seen.
    ~ErrorOutput() { restore(); }
    // Two copies would hold the same saved descriptor and both close it.
    ErrorOutput(const ErrorOutput &) = delete;
    ErrorOutput &operator=(const ErrorOutput &) = delete;

    // Ends the capture before reading, so what is printed after this call goes to the real
    // standard error and is not part of the answer.
    QString take()
    {
        restore();
        // The duplicated descriptor shares its position with this file, so the writing has left it
        // at the end.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    // Can be called more than once: take and the destructor both use it, and the second call finds
    // m_saved at -1 and does nothing.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Buffered text must reach the file while the descriptor still points there; after the
        // switch it would go to the terminal and be missing from the answer.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class BackupTest : public QObject
{
    Q_OBJECT

private slots:
    void copyIsVerifiedAndNamedByDay()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 13)); // the copy is rotated by today
        TestDb::exec("INSERT INTO Anagrafica (cognome, nome) VALUES ('Bianchi', 'Anna')");
        const Backup::Result copy =
            Backup::make(backupFolder(), QDate(2026, 12, 13), DatabaseFile::path());
        QVERIFY2(copy.ok, qPrintable(copy.error));
        QCOMPARE(QFileInfo(copy.path).fileName(), QString("prova97_2-2026-12-13.sqlite"));
        QCOMPARE(Backup::check(copy.path), QString());
        QCOMPARE(Backup::latest(backupFolder()), copy.path);
        QVERIFY(Backup::hasCopyOf(backupFolder(), QDate(2026, 12, 13)));
        // The copy is the database as it was, write-ahead log included, and needs no log.
        QCOMPARE(Shell(copy.path).value("SELECT cognome FROM Anagrafica"), QString("Bianchi"));
        // A copy still marked for write-ahead logging would create side files when opened, even
        // from a read-only place; in this mode it stands alone.
        QCOMPARE(Shell(copy.path).value("PRAGMA journal_mode"), QString("delete"));
        // Hidden files are counted too, because an unfinished copy has a name that starts with a
        // dot.
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void copyOfADamagedDatabaseIsDeleted()
    {
        WorkFolder folder;
        // Enough rows to give the file the pages that are then damaged.
        fillClients(600);
        damagePages(4, 7);
        const Backup::Result copy =
            Backup::make(backupFolder(), QDate(2026, 12, 13), DatabaseFile::path());
        QVERIFY(!copy.ok);
        QVERIFY2(copy.error.startsWith("Copia di sicurezza non riuscita"), qPrintable(copy.error));
        // Not even the temporary file may remain: a damaged copy left in the folder could later be
        // taken for a good one.
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(Backup::latest(backupFolder()), QString());
    }

    // A copy interrupted by a stopped program is never counted, and is cleared away.
    void unfinishedCopyIsNotACopy()
    {
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Bianchi')");
        QDir().mkpath(backupFolder());
        // The shape of a temporary name: a leading dot, the final name, the number of the process
        // writing it, then .part. The process number is one expected not to be running.
        const QString stale =
            QDir(backupFolder()).filePath(".prova97_2-2026-12-12.sqlite.999999.part");
        // The content is a whole database, so Backup::latest has just the name to tell it from a
        // finished copy.
        QFile::copy(DatabaseFile::path(), stale);
        QCOMPARE(Backup::latest(backupFolder()), QString());
        QVERIFY(Backup::make(backupFolder()).ok);
        QVERIFY(!QFileInfo::exists(stale));
    }

    void rotationKeepsSevenDaysAndTwelveMonths()
    {
        WorkFolder folder;
        {
            const Connection create;
        }
        // Optional so that the fixed day can end before the test does: it is needed by
        // Backup::make, while the later rotation receives its day as an argument.
        std::optional<FixedDay> today;
        today.emplace(QDate(2025, 1, 1));
        const Backup::Result first =
            Backup::make(backupFolder(), QDate(2025, 1, 1), DatabaseFile::path());
        QVERIFY(first.ok);
        const QDate last(2026, 12, 13);
        today.reset();
        // One file for each day from 2 January 2025 to 13 December 2026, 711 in addition to the
        // first. They are copied from one verified file within moments of each other, so the dates
        // in the names are what the rotation can go by.
        for (QDate day(2025, 1, 2); day <= last; day = day.addDays(1))
            QFile::copy(
                first.path,
                QDir(backupFolder()).filePath(day.toString("'prova97_2-'yyyy-MM-dd'.sqlite'")));
        Backup::rotate(backupFolder(), last);
        QStringList kept;
        // The prefix "prova97_2-" is 10 characters long, and so is the date after it.
        for (const QString &path : Backup::copies(backupFolder()))
            kept << QFileInfo(path).fileName().mid(10, 10);
        // Seven days, from the 7th to the 13th of December, and the newest copy of each month from
        // January to November. December's newest is the 13th, already among the seven, so 18
        // copies remain and not 19.
        const QStringList expected = {
            "2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30",
            "2026-07-31", "2026-08-31", "2026-09-30", "2026-10-31", "2026-11-30", "2026-12-07",
            "2026-12-08", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-12", "2026-12-13"};
        QCOMPARE(kept, expected);
    }

    // The copies' names against what the rotation keeps: the last 7 days, the newest of each of
    // the last 12 months, never more; a name that cannot be dated is named and left alone.
    void rotationByTheDatesInTheNames_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("odd");
        const QDate today(2026, 12, 13);
        // The window of days starts on 7 December and the window of months in January 2026. 1
        // December is outside the first and is not its month's newest; 2 October gives way to the
        // 15th; the copies of 2024 and 2025 are too old, and the months without copies are not
        // made up for by older ones.
        QTest::newRow("gaps: no month beyond the last 12")
            << today
            << QStringList{"2026-12-13", "2026-12-01", "2026-10-15", "2026-10-02", "2026-06-30",
                           "2025-12-31", "2025-12-15", "2025-11-30", "2024-05-05"}
            << QStringList{"2026-06-30", "2026-10-15", "2026-12-13"} << QStringList();
        // 7 December is the oldest day still inside the week that ends on the 13th. Of the five
        // November copies, just the newest stays: days count by the calendar, not by the number of
        // copies.
        QTest::newRow("a week's copies after a break")
            << today << QStringList{"2026-11-20", "2026-11-24", "2026-11-28", "2026-11-29",
                                    "2026-11-30", "2026-12-07", "2026-12-09"}
            << QStringList{"2026-11-30", "2026-12-07", "2026-12-09"} << QStringList();
        // Dates after today and dates that do not exist are kept and reported. They must not count
        // as the newest of a month either: November keeps its own copy of the 2nd beside them.
        QTest::newRow("future and impossible dates")
            << today << QStringList{"2026-12-12", "2026-12-13", "2026-12-14", "2027-01-01",
                                    "2026-02-30", "2026-13-01", "2026-11-01", "2026-11-02"}
            << QStringList{"2026-02-30", "2026-11-02", "2026-12-12", "2026-12-13",
                           "2026-12-14", "2026-13-01", "2027-01-01"}
            << QStringList{"2026-12-14", "2027-01-01", "2026-02-30", "2026-13-01"};
        // A copy made by a restore has a time after its date and follows the fate of that day:
        // both of 10 December stay, both of 3 November go because the 5th is newer. In the
        // expected order it comes first, since a hyphen sorts before the dot of the extension.
        QTest::newRow("a restore's copy goes with its day")
            << today
            << QStringList{"2026-12-10", "2026-12-10-ripristino-101010", "2026-11-03",
                           "2026-11-03-ripristino-090000", "2026-11-05"}
            << QStringList{"2026-11-05", "2026-12-10-ripristino-101010", "2026-12-10"}
            << QStringList();
        // Both windows cross the year. Seven days back from 1 January 2027 reach 26 December, so
        // the 25th goes; twelve months back reach February 2026, so 1 February stays and 31
        // January goes.
        QTest::newRow("first day of the year")
            << QDate(2027, 1, 1)
            << QStringList{"2025-12-31", "2026-01-01", "2026-01-31", "2026-02-01",
                           "2026-12-25", "2026-12-26", "2027-01-01"}
            << QStringList{"2026-02-01", "2026-12-26", "2027-01-01"} << QStringList();
    }

    void rotationByTheDatesInTheNames()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, odd);
        WorkFolder folder;
        {
            const Connection create;
        }
        // The sample lies outside the backup folder, so the rotation neither sees it nor counts
        // it.
        const QString sample = folder.filePath("campione.sqlite");
        QCOMPARE(Backup::verifiedCopy(DatabaseFile::path(), sample), QString());
        QDir().mkpath(backupFolder());
        for (const QString &name : std::as_const(names))
            QVERIFY(QFile::copy(sample,
                                QDir(backupFolder()).filePath("prova97_2-" + name + ".sqlite")));
        const QString warning = Backup::rotate(backupFolder(), today);
        QStringList left;
        // Takes off the 10 characters of the prefix and the 7 of ".sqlite", leaving the date and
        // any restore suffix. The files are listed by name, so the expected lists have to be in
        // that order.
        for (const QString &name : QDir(backupFolder()).entryList(QDir::Files, QDir::Name))
            left << name.mid(10).chopped(7);
        QCOMPARE(left, kept);
        // The warning must be there exactly when some name is odd; a rotation with nothing to
        // report returns an empty text.
        QCOMPARE(warning.isEmpty(), odd.isEmpty());
        for (const QString &name : std::as_const(odd))
            QVERIFY2(warning.contains("prova97_2-" + name + ".sqlite"), qPrintable(warning));
    }

    void restorePutsTheCopyInPlaceAndKeepsTheCurrentDatabase()
    {
        WorkFolder folder;
        MessageLog log;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Prima')");
        const Backup::Result copy = Backup::make(backupFolder());
        QVERIFY(copy.ok);
        // Added after the copy, so it tells the two databases apart: it must be missing from the
        // restored one and present in the one set aside.
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Dopo')");

        // Goes through the command, so the exit code is checked along with the restore.
        QCOMPARE(run({"--restore", copy.path}), 0);
        QCOMPARE(TestDb::scalar("SELECT group_concat(cognome) FROM (SELECT cognome FROM Anagrafica "
                                "ORDER BY Codice_cliente)")
                     .toString(),
                 QString("Prima"));
        // The restored file is a new one, and must be readable and writable by its owner alone, as
        // client data requires.
        QCOMPARE(modeOf(DatabaseFile::path()), 0600);
        // The database it replaced is kept, verified.
        const QStringList kept = QDir(backupFolder()).entryList({"*-ripristino-*.sqlite"});
        QCOMPARE(kept.size(), 1);
        const QString keptPath = QDir(backupFolder()).filePath(kept.first());
        QCOMPARE(Backup::check(keptPath), QString());
        QCOMPARE(Shell(keptPath).value("SELECT group_concat(cognome) FROM (SELECT cognome FROM "
                                       "Anagrafica ORDER BY Codice_cliente)"),
                 QString("Prima,Dopo"));
        // A restore that went well has nothing to log, not even warnings about the files it
        // exchanged.
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A damaged database is replaced all the same, and kept as it was, under a name that never
    // passes for a verified copy.
    void restoreKeepsADamagedDatabaseAsItWas()
    {
        WorkFolder folder;
        MessageLog log;
        fillClients(600);
        const Backup::Result copy = Backup::make(backupFolder());
        QVERIFY2(copy.ok, qPrintable(copy.error));
        damagePages(4, 7);
        // Taken after the damage, to show that the file set aside is the damaged one unchanged,
        // not a repaired or partial copy.
        const QByteArray damaged = fingerprint(DatabaseFile::path());

        const Backup::Result restored = Backup::restore(copy.path);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QVERIFY2(QFileInfo(restored.path).fileName().contains("-danneggiato-"),
                 qPrintable(restored.path));
        QCOMPARE(fingerprint(restored.path), damaged);
        QCOMPARE(modeOf(restored.path), 0600);
        // The -ripristino- name is for copies that passed the check, and this database could not
        // pass it.
        QCOMPARE(QDir(backupFolder()).entryList({"*-ripristino-*.sqlite"}), QStringList());
        QCOMPARE(Backup::check(DatabaseFile::path()), QString());
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Anagrafica").toInt(), 600);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Programs open the database at every moment of a long restore and save one client each:
    // every save they were told was made is in the database that was replaced (its kept copy)
    // or in the one put in its place, never lost with the old file.
    void restoreHoldsTheDatabaseForItsWholeLength()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 1, 1)); // the copy is rotated by today
        MessageLog log;
        // Many rows make the restore long enough for several openings to fall within it.
        fillClients(20000);
        const Backup::Result copy =
            Backup::make(backupFolder(), QDate(2026, 1, 1), DatabaseFile::path());
        QVERIFY2(copy.ok, qPrintable(copy.error));

        // Read by the saving loop while the other thread works, hence atomic. The result and the
        // number of attempts are plain variables: the restoring thread writes them, and this
        // thread reads the result after join.
        std::atomic<bool> restoring{true};
        Backup::Result restored;
        int attempts = 0;
        std::thread restorer([&] {
            // A save under way when the restore looks is a program holding the database: the
            // restore is refused, and tried again.
            while (attempts < 40 && !restored.ok) {
                // At most 40 attempts with a pause of 50 ms between them, so a restore that is
                // refused for ever ends in a failed check and not in an endless test.
                ++attempts;
                restored = Backup::restore(copy.path);
                if (!restored.ok)
                    QThread::msleep(50);
            }
            // Set after the last attempt, whatever its outcome; otherwise the saving loop would
            // never end.
            restoring = false;
        });
        QStringList confirmed;
        int afterwards = 0;
        // The counter moves just when restoring is false, because the right side of the || is not
        // evaluated before. So 20 more saves follow the end of the restore, and some names are
        // bound to be meant for the new database.
        for (int n = 1; restoring || afterwards++ < 20; ++n) {
            const QString name = QStringLiteral("Salvato%1").arg(n);
            {
                // A new connection for each save, so that each one has to pass the lock again. One
                // connection kept open would hold the database and keep the restore out for good.
                const Connection db;
                // A save that fails during the restore is allowed and not recorded. What must not
                // happen is losing one that was reported as made.
                if (Sql::insert(db, "Anagrafica", {{"cognome", name}}) > 0)
                    confirmed << name;
            }
            // The connection is closed by now, so these 2 ms give the restore a moment in which
            // nobody holds the database.
            QThread::msleep(2);
        }
        restorer.join();
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QVERIFY(!restored.path.isEmpty());

        const auto savedIn = [](const QString &path) {
            Shell shell(path);
            // With no matching rows the answer is empty, and skipping empty parts turns it into an
            // empty list instead of a list with one empty name.
            return shell
                .value("SELECT group_concat(cognome, ',') FROM Anagrafica WHERE cognome "
                       "LIKE 'Salvato%'")
                .split(',', Qt::SkipEmptyParts);
        };
        const QStringList kept = savedIn(restored.path);
        const QStringList current = savedIn(DatabaseFile::path());
        QStringList lost;
        for (const QString &name : std::as_const(confirmed)) {
            if (!kept.contains(name) && !current.contains(name))
                lost << name;
        }
        QCOMPARE(lost, QStringList());
        // Saves were made before the restore and after it.
        QVERIFY(!kept.isEmpty());
        // If either list were empty, the saves would all have fallen on one side of the restore,
        // and the check for lost names would prove little.
        QVERIFY(!current.isEmpty());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // An opening waits for a restore under way, then says what is happening.
    void openingDuringARestoreWaitsThenSaysSo()
    {
        WorkFolder folder;
        MessageLog log;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        const Backup::Result copy = Backup::make(backupFolder());
        QVERIFY(copy.ok);
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Verdi')");
        // The later comparison shows that the refused restore left the file's content alone.
        const QByteArray before = fingerprint(DatabaseFile::path());
        {
            // Plays the part of a restore under way without running one, so the test decides
            // exactly when it begins and ends. The lock goes with the block.
            const DatabaseLock restoring = DatabaseLock::forRestore(DatabaseFile::path(), 0);
            QVERIFY(restoring.held());
            // The lock is refused to another holder in this same process too, after a wait as well
            // as at once.
            QVERIFY(!DatabaseLock::forOpening(DatabaseFile::path(), 50).held());
            QCOMPARE(DatabaseLock::forOpening(DatabaseFile::path(), 0).error(),
                     QString("È in corso il ripristino del database da una copia di sicurezza: "
                             "attendere che finisca, poi riprovare."));
            // A second restore is refused, and the database is not touched.
            const Backup::Result second = Backup::restore(copy.path);
            QVERIFY(!second.ok);
            QVERIFY2(second.error.startsWith("Ripristino non riuscito: il database è in uso"),
                     qPrintable(second.error));
            QCOMPARE(fingerprint(DatabaseFile::path()), before);
        }
        // Once the restore is over, the database opens at once.
        QVERIFY(DatabaseLock::forOpening(DatabaseFile::path(), 0).held());
        // Both clients are there: the copy, which has one, did not replace the database.
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Anagrafica").toInt(), 2);
    }

    // What a killed restore or copy left behind is removed by the next copy and the next start.
    void leftoversOfStoppedProgramsAreRemoved()
    {
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        QDir().mkpath(backupFolder());
        // Leftovers both beside the database and in the backup folder, with the journals SQLite
        // keeps next to a file it is writing. They carry numbers of processes expected not to be
        // running.
        const QStringList stale = {
            folder.filePath(".prova97_2.sqlite.999999.part"),
            folder.filePath(".prova97_2.sqlite.999999.part-journal"),
            QDir(backupFolder()).filePath(".prova97_2-2026-12-12.sqlite.999998.part-journal")};
        // This name carries the number of the test's own process, which is running, so the
        // cleaning has to spare it.
        const QString live = folder.filePath(
            QStringLiteral(".prova97_2.sqlite.%1.part").arg(QCoreApplication::applicationPid()));
        for (const QString &path : stale + QStringList{live})
            QVERIFY(QFile::copy(DatabaseFile::path(), path));
        QVERIFY(Backup::make(backupFolder()).ok);
        for (const QString &path : stale)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        // A copy of a program still running is its own.
        QVERIFY(QFileInfo::exists(live));
        QFile::remove(live);

        // One leftover is put back, to check that the start of the program clears it without a new
        // Backup::make from the test.
        QVERIFY(QFile::copy(DatabaseFile::path(), stale.first()));
        {
            MessageLog log;
            BackupSchedule schedule;
            schedule.start();
            schedule.atExit();
            // Delivers events still in the queue, so a message posted by the schedule would be in
            // the log before it is read.
            QCoreApplication::processEvents();
            QCOMPARE(log.takeSummary(), QStringList());
        }
        QVERIFY(!QFileInfo::exists(stale.first()));
    }

    // A folder the user names keeps its mode, with a word when others can read it; folders the
    // program makes, and every file it writes, are its owner's only.
    void foldersKeepTheirModes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        // Both commands write into a folder chosen by the user and are held to the same rule. The
        // modes are octal: 0750 already opens the folder to the group and brings the warning, 0700
        // does not.
        for (const QString command : {"--backup", "--export"}) {
            QTest::addRow("%s, like /tmp", qPrintable(command)) << command << 01777 << true;
            QTest::addRow("%s, shared", qPrintable(command)) << command << 0755 << true;
            QTest::addRow("%s, group", qPrintable(command)) << command << 0750 << true;
            QTest::addRow("%s, private", qPrintable(command)) << command << 0700 << false;
        }
    }

    void foldersKeepTheirModes()
    {
        QFETCH(QString, command);
        QFETCH(int, mode);
        QFETCH(bool, warned);
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        const QString chosen = folder.filePath("scelta");
        QVERIFY(QDir().mkdir(chosen));
        // chmod sets the mode exactly, while the one given at creation is reduced by the process's
        // umask.
        QVERIFY(::chmod(QFile::encodeName(chosen).constData(), static_cast<mode_t>(mode)) == 0);
        ErrorOutput errors;
        QCOMPARE(run({command, chosen}), 0);
        const QString said = errors.take();
        QCOMPARE(modeOf(chosen), mode);
        // Compared with the expected value, so the warning must also be absent for a private
        // folder.
        QVERIFY2(said.contains("Attenzione: la cartella " + chosen) == warned, qPrintable(said));
        // Hidden files are included, so a temporary file left behind would have its mode checked
        // as well.
        const QStringList written = QDir(chosen).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!written.isEmpty());
        for (const QString &name : written)
            QCOMPARE(modeOf(QDir(chosen).filePath(name)), 0600);

        // Neither level exists yet, so the command has to create both, and both must come out
        // private and without a warning.
        const QString made = folder.filePath("nuova/cartella");
        ErrorOutput quiet;
        QCOMPARE(run({command, made}), 0);
        QCOMPARE(quiet.take(), QString());
        QCOMPARE(modeOf(folder.filePath("nuova")), 0700);
        QCOMPARE(modeOf(made), 0700);
    }

    void restoreRefusesABadFileAndLeavesTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 6800 bytes of plain text: long enough to have the size of a small database, but without
        // the header SQLite looks for.
        QTest::newRow("not a database") << QByteArray("Anagrafica;Rossi\n").repeated(400);
        // The empty content is a mark for the test, which then builds a valid SQLite file without
        // the program's tables.
        QTest::newRow("another database") << QByteArray();
    }

    void restoreRefusesABadFileAndLeavesTheDatabase()
    {
        QFETCH(QByteArray, content);
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        const QString bad = folder.filePath("altro.sqlite");
        if (content.isEmpty()) {
            Shell other(bad);
            QVERIFY(other.exec("CREATE TABLE Clienti (nome TEXT)"));
        } else {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray before = fingerprint(DatabaseFile::path());
        const Backup::Result result = Backup::restore(bad);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("non è stato toccato"), qPrintable(result.error));
        QCOMPARE(fingerprint(DatabaseFile::path()), before);
        // The attempt works on a temporary file in the database's folder, and a refusal must
        // remove it.
        QCOMPARE(QDir(folder.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden),
                 QStringList());
        // Through the command the same refusal gives 1, distinct from the 2 given for wrong
        // arguments.
        QCOMPARE(run({"--restore", bad}), 1);
    }

    void exportWritesEveryTableAsCsv()
    {
        WorkFolder folder;
        // The values hold what makes CSV difficult: quotes, a comma, a line break and accented
        // letters. The city is bound as a parameter so that its line break arrives as it is.
        TestDb::exec("INSERT INTO Anagrafica (cognome, nome, indirizzo, citta) VALUES "
                     "('D_Angelo', 'Niccolò', 'Via \"Roma\", 3', ?)",
                     {QString("Forlì\nCesena")});
        QCOMPARE(run({"--export", folder.filePath("archivio")}), 0);
        const QDir archive(folder.filePath("archivio"));
        for (const char *table :
             {"Anagrafica", "Animali", "Fatture", "Numerazione", "SchedaPaziente", "Farmaci",
              "Agendanote", "Richiami", "NoteDiCredito"})
            QVERIFY2(archive.exists(QString(table) + ".csv"), table);
        QFile file(archive.filePath("Anagrafica.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("Codice_cliente,tipo_persona,cognome,nome,citta,"));
        // Fields with a comma, a quote or a line break are enclosed in quotes and inner quotes are
        // doubled, so Via "Roma", 3 becomes "Via ""Roma"", 3". The break inside the city stays a
        // single newline, while records end with a carriage return and a newline; empty fields
        // have nothing between the commas.
        QVERIFY2(text.contains(QString("\r\n1,,D_Angelo,Niccolò,\"Forlì\nCesena\",,,\"Via "
                                       "\"\"Roma\"\", 3\",")
                                   .toUtf8()),
                 text.constData());
        QVERIFY(text.endsWith("\r\n"));
        QCOMPARE(modeOf(archive.filePath("Anagrafica.csv")), 0600);
    }

    // The people are exported, their password hashes never: the login's own table never was.
    void exportLeavesOutThePasswordHashes()
    {
        WorkFolder folder;
        TestDb::exec("INSERT INTO Utenti (nome_utente, hash, nome_completo, ruolo, attivo) VALUES "
                     "('Medico', '$argon2id$segreto', 'Anna Bianchi', 'Veterinario', 1)");
        QCOMPARE(run({"--export", folder.filePath("archivio")}), 0);
        const QDir archive(folder.filePath("archivio"));
        QFile people(archive.filePath("Utenti.csv"));
        QVERIFY(people.open(QIODevice::ReadOnly));
        const QByteArray text = people.readAll();
        QVERIFY2(text.contains("Medico") && text.contains("Anna Bianchi"), text.constData());
        // The column itself must be missing from the header, not just emptied.
        QVERIFY2(!text.split('\n').first().contains("hash"), text.constData());
        // The hash is looked for in each file of the archive, since another table could carry it
        // as well.
        for (const QString &name : archive.entryList(QDir::Files)) {
            QFile file(archive.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("$argon2id$segreto"), qPrintable(name));
        }
    }

    void automaticCopiesAtStartAndAfterWrites()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 12, 13));
        MessageLog log;
        {
            BackupSchedule schedule; // no database yet: nothing to copy, nothing said
            schedule.start();
            schedule.atExit();
        }
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Prima')");
        // Forgets the writes made so far, so the first copy below is due to start and not to
        // pending writes found by atExit.
        DatabaseFile::forgetWrites();
        {
            BackupSchedule schedule;
            schedule.start();
            schedule.atExit();
        }
        const QString copy = QDir(backupFolder()).filePath("prova97_2-2026-12-13.sqlite");
        QVERIFY(QFileInfo::exists(copy));
        {
            const Connection db;
            QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", "Dopo"}}) > 0);
        }
        QVERIFY(DatabaseFile::hasWrites());
        // start is not called on this schedule: atExit alone must see the pending writes, make the
        // copy and clear the mark.
        BackupSchedule().atExit();
        QVERIFY(!DatabaseFile::hasWrites());
        // The copy of the day was made before the second client was added. Finding both shows that
        // the later copy took its place under the same name.
        QCOMPARE(Shell(copy).value("SELECT group_concat(cognome) FROM (SELECT cognome FROM "
                                   "Anagrafica ORDER BY Codice_cliente)"),
                 QString("Prima,Dopo"));
        const QString saved = Backup::latest(backupFolder());
        QCOMPARE(saved, copy);
        QCOMPARE(Backup::check(copy), QString());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void commandsReportInItalianAndFail()
    {
        WorkFolder folder;
        // Exit code 2 means that the command was not carried out as asked: here too many folders,
        // then no file or folder at all.
        QCOMPARE(run({"--backup", "uno", "due"}), 2);
        QCOMPARE(run({"--restore"}), 2);
        QCOMPARE(run({"--export"}), 2);
        // No database yet: nothing to copy, the folder refused, and none is created.
        QCOMPARE(run({"--backup"}), 2);
        // Opening a database that is not there would create an empty one, and a backup of it would
        // look like a good copy.
        QVERIFY(!QFileInfo::exists(DatabaseFile::path()));
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        QCOMPARE(run({"--backup", folder.filePath("chiavetta")}), 0);
        // The folder did not exist before the command, so it holds the one copy just made.
        QCOMPARE(Backup::copies(folder.filePath("chiavetta")).size(), 1);
    }
};

ZAMPALOG_TEST(BackupTest)
#include "BackupTest.moc"
