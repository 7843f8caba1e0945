/*
 * Runs the built program as a separate process with its reminder option and checks the exit
 * status, the printed lines and the mail that arrives at a local MailServer. The tests prepare
 * clients, appointments and mail settings in their own process; the child process finds them
 * through its working folder and the home folder that runJob gives it. The data, the settings and
 * the server must therefore be ready before runJob is called.
 */
#include "core/Settings.h"
#include "core/stores/AppointmentReminders.h"
#include "core/stores/RecallNotices.h"
#include "support/ClinicMail.h"
#include "support/CommandCapture.h"
#include "support/Fixtures.h"
#include "support/MailServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// `zampalog --appuntamenti-promemoria` in that folder, as a scheduled job starts it, with the
// desk's settings under `home`.
CommandRun runJob(const QString &folder, const QString &home, const QStringList &more = {})
{
    QProcess job;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // Both XDG variables are set beside HOME because they win over the paths derived from it: a
    // value inherited from the machine would send the job to the real user's settings.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/config");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + "/data");
    job.setProcessEnvironment(environment);
    job.setWorkingDirectory(folder);
    job.start(QStringLiteral(ZAMPALOG_PROGRAM),
              QStringList{QStringLiteral("--appuntamenti-promemoria")} + more);
    return finishedRun(job);
}

// Saves the mail settings where a job started with this folder as its `home` looks for them:
// runJob makes `home`/config the configuration folder, so the file is
// config/Zampalog/Zampalog.ini.
void writeSettings(const WorkFolder &folder, const MailServer &server)
{
    QDir().mkpath(folder.filePath("config/Zampalog"));
    Settings::useFile(folder.filePath("config/Zampalog/Zampalog.ini"));
    // QVERIFY returns from the function when it fails, so the guard is what puts the settings file
    // back on that way out too.
    const auto back = qScopeGuard([] { Settings::useFile(QString()); });
    QVERIFY(RecallNotices::saveMailSettings(clinicMailFor(
                server, QStringLiteral("clinica@esempio.it"))) == RecallNotices::MailSaved::Saved);
}

} // namespace

class ReminderCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void helpNamesTheCommand()
    {
        QProcess help;
        help.start(QStringLiteral(ZAMPALOG_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(60000));
        const QString output = QString::fromUtf8(help.readAllStandardOutput());
        QVERIFY2(output.contains("  --appuntamenti-promemoria\n      invia per e-mail i "
                                 "promemoria degli appuntamenti di domani"),
                 qPrintable(output));
    }

    void aFolderWithoutADatabaseIsRefused()
    {
        if (TestDb::onServer())
            QSKIP("the SQLite file of the working folder");
        QTemporaryDir folder;
        QTemporaryDir home;
        const CommandRun run = runJob(folder.path(), home.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.errors.contains("nessun database in " + QDir(folder.path()).absolutePath()),
                 qPrintable(run.errors));
        // SQLite creates a missing file when it opens one, so the refusal has to come before the
        // open.
        QVERIFY(!QFile::exists(folder.filePath("prova97_2.sqlite")));
        QCOMPARE(runJob(folder.path(), home.path(), {"altro"}).status, 2);
    }

    // The job runs on the machine's clock: its appointments are tomorrow's, whatever day it is.
    void theDailyJobSendsEachReminderOnce()
    {
        WorkFolder folder;
        const qint64 rossi = Fixtures::client("Rossi", "Maria", {{"e_mail", "rossi@esempio.it"}});
        const qint64 verdi = Fixtures::client(
            "Verdi", "Ugo", {{"e_mail", "verdi@esempio.it"}, {"consenso_promemoria", "no"}});
        // Both clients have an address and an appointment tomorrow; they differ in
        // consenso_promemoria, which is "no" for Verdi, so one mail is expected and not two.
        for (const auto &[owner, start, name] :
             {std::tuple{rossi, QTime(9, 0), "Rossi Maria"}, {verdi, QTime(10, 0), "Verdi Ugo"}}) {
            Connection db;
            Appointment appointment;
            appointment.day = QDate::currentDate().addDays(1);
            appointment.start = start;
            appointment.minutes = 15;
            appointment.vet = "dott. Bianchi";
            appointment.clientCode = owner;
            appointment.clientName = name;
            appointment.state = Appointments::Booked;
            QCOMPARE(Appointments::save(db, appointment).outcome, Outcome::Done);
        }
        MailServer server;
        QVERIFY2(server.start(), qPrintable(server.problem()));
        writeSettings(folder, server);
        // The home is the folder that writeSettings has just filled.
        const CommandRun first = runJob(QDir::currentPath(), folder.path());
        QVERIFY2(first.status == 0, qPrintable(first.output + first.errors));
        QVERIFY2(first.output.contains("Promemoria inviato a Rossi Maria <rossi@esempio.it>"),
                 qPrintable(first.output));
        QCOMPARE(server.messages().size(), 1);
        QCOMPARE(server.messages().first().to, QStringList{"rossi@esempio.it"});
        // The appointment is still tomorrow's, so what holds the second mail back is that the
        // first run already sent it. The server keeps counting across both runs: 1 after the
        // first, still 1 after this one.
        const CommandRun second = runJob(QDir::currentPath(), folder.path());
        QCOMPARE(second.status, 0);
        QVERIFY2(second.output.contains("Promemoria inviati: 0"), qPrintable(second.output));
        QCOMPARE(server.messages().size(), 1);
    }
};

ZAMPALOG_TEST(ReminderCommandTest)
#include "ReminderCommandTest.moc"
