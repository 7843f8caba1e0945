#include "SafetyFixtures.h"

#include "cli/CommandLine.h"
#include "core/safety/Backup.h"
#include "core/safety/Export.h"
#include "shell/BackupSchedule.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Safety;

namespace {

int run(const QStringList &arguments)
{
    return CommandLine::run(QStringList{"zampalog"} + arguments).value_or(-1);
}

QString backupFolder()
{
    return QDir::current().filePath("backup");
}

} // namespace

class BackupTest : public QObject
{
    Q_OBJECT

private slots:
    void copyIsVerifiedAndNamedByDay()
    {
        WorkFolder folder;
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
        QCOMPARE(Shell(copy.path).value("PRAGMA journal_mode"), QString("delete"));
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void copyOfADamagedDatabaseIsDeleted()
    {
        WorkFolder folder;
        fillClients(600);
        damagePages(4, 7);
        const Backup::Result copy =
            Backup::make(backupFolder(), QDate(2026, 12, 13), DatabaseFile::path());
        QVERIFY(!copy.ok);
        QVERIFY2(copy.error.startsWith("Copia di sicurezza non riuscita"), qPrintable(copy.error));
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(Backup::latest(backupFolder()), QString());
    }

    // A copy interrupted by a stopped program is never counted, and is cleared away.
    void unfinishedCopyIsNotACopy()
    {
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Bianchi')");
        QDir().mkpath(backupFolder());
        const QString stale =
            QDir(backupFolder()).filePath(".prova97_2-2026-12-12.sqlite.999999.part");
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
        const Backup::Result first =
            Backup::make(backupFolder(), QDate(2025, 1, 1), DatabaseFile::path());
        QVERIFY(first.ok);
        const QDate last(2026, 12, 13);
        for (QDate day(2025, 1, 2); day <= last; day = day.addDays(1))
            QFile::copy(
                first.path,
                QDir(backupFolder()).filePath(day.toString("'prova97_2-'yyyy-MM-dd'.sqlite'")));
        Backup::rotate(backupFolder());
        QStringList kept;
        for (const QString &path : Backup::copies(backupFolder()))
            kept << QFileInfo(path).fileName().mid(10, 10);
        const QStringList expected = {
            "2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30",
            "2026-07-31", "2026-08-31", "2026-09-30", "2026-10-31", "2026-11-30", "2026-12-07",
            "2026-12-08", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-12", "2026-12-13"};
        QCOMPARE(kept, expected);
    }

    void restorePutsTheCopyInPlaceAndKeepsTheCurrentDatabase()
    {
        WorkFolder folder;
        MessageLog log;
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Prima')");
        const Backup::Result copy = Backup::make(backupFolder());
        QVERIFY(copy.ok);
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Dopo')");

        QCOMPARE(run({"--restore", copy.path}), 0);
        QCOMPARE(TestDb::scalar("SELECT group_concat(cognome) FROM (SELECT cognome FROM Anagrafica "
                                "ORDER BY Codice_cliente)")
                     .toString(),
                 QString("Prima"));
        QCOMPARE(modeOf(DatabaseFile::path()), 0600);
        // The database it replaced is kept, verified.
        const QStringList kept = QDir(backupFolder()).entryList({"*-ripristino-*.sqlite"});
        QCOMPARE(kept.size(), 1);
        const QString keptPath = QDir(backupFolder()).filePath(kept.first());
        QCOMPARE(Backup::check(keptPath), QString());
        QCOMPARE(Shell(keptPath).value("SELECT group_concat(cognome) FROM (SELECT cognome FROM "
                                       "Anagrafica ORDER BY Codice_cliente)"),
                 QString("Prima,Dopo"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void restoreRefusesABadFileAndLeavesTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a database") << QByteArray("Anagrafica;Rossi\n").repeated(400);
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
        QCOMPARE(QDir(folder.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(run({"--restore", bad}), 1);
    }

    void exportWritesEveryTableAsCsv()
    {
        WorkFolder folder;
        TestDb::exec("INSERT INTO Anagrafica (cognome, nome, indirizzo, citta) VALUES "
                     "('D_Angelo', 'Niccolò', 'Via \"Roma\", 3', ?)",
                     {QString("Forlì\nCesena")});
        QCOMPARE(run({"--export", folder.filePath("archivio")}), 0);
        const QDir archive(folder.filePath("archivio"));
        for (const char *table : {"Anagrafica", "Animali", "Fatture", "Numerazione",
                                  "SchedaPaziente", "Farmaci", "Agendanote", "NoteDiCredito"})
            QVERIFY2(archive.exists(QString(table) + ".csv"), table);
        QFile file(archive.filePath("Anagrafica.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("Codice_cliente,tipo_persona,cognome,nome,citta,"));
        QVERIFY2(text.contains(QString("\r\n1,,D_Angelo,Niccolò,\"Forlì\nCesena\",,,\"Via "
                                       "\"\"Roma\"\", 3\",")
                                   .toUtf8()),
                 text.constData());
        QVERIFY(text.endsWith("\r\n"));
        QCOMPARE(modeOf(archive.filePath("Anagrafica.csv")), 0600);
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
        BackupSchedule().atExit();
        QVERIFY(!DatabaseFile::hasWrites());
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
        QCOMPARE(run({"--backup", "uno", "due"}), 2);
        QCOMPARE(run({"--restore"}), 2);
        QCOMPARE(run({"--export"}), 2);
        // No database yet: nothing to copy, and none is created.
        QCOMPARE(run({"--backup"}), 1);
        QVERIFY(!QFileInfo::exists(DatabaseFile::path()));
        TestDb::exec("INSERT INTO Anagrafica (cognome) VALUES ('Rossi')");
        QCOMPARE(run({"--backup", folder.filePath("chiavetta")}), 0);
        QCOMPARE(Backup::copies(folder.filePath("chiavetta")).size(), 1);
    }
};

ZAMPALOG_TEST(BackupTest)
#include "BackupTest.moc"
