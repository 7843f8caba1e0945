#include "core/Clock.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/stores/Users.h"
#include "shell/Credentials.h"
#include "shell/frmLogin.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// Types a login into the window and presses OK.
void logIn(frmLogin &login, const QString &user, const QString &password)
{
    login.findChild<QLineEdit *>("txtUserName")->setText(user);
    login.findChild<QLineEdit *>("txtPassword")->setText(password);
    login.findChild<QPushButton *>("cmdOK")->click();
}

} // namespace

// One desk of PeopleLoginTest, in a process of its own: tries a wrong password for the user
// named in ZAMPALOG_USER, ZAMPALOG_TRIES times, on the database of the working folder (or of
// ZAMPALOG_DATABASE).
class WrongPasswordDesk : public QObject
{
    Q_OBJECT

private slots:
    void tryWrongPasswords()
    {
        const int tries = qEnvironmentVariableIntValue("ZAMPALOG_TRIES");
        QVERIFY(tries > 0);
        const Connection db;
        QVERIFY(db.isOpen());
        for (int i = 0; i < tries; ++i)
            QCOMPARE(Users::logIn(db, qEnvironmentVariable("ZAMPALOG_USER"), "sbagliata").outcome,
                     Users::Attempt::Refused);
    }
};

// Another desk, in a process of its own: its administrator adds the user ZAMPALOG_USER with
// the password ZAMPALOG_PASSWORD as a vet.
class AddingDesk : public QObject
{
    Q_OBJECT

private slots:
    void addUser()
    {
        const Connection db;
        QVERIFY(db.isOpen());
        QCOMPARE(Users::add(db, qEnvironmentVariable("ZAMPALOG_USER"), "Dott. Neri",
                            Role::Veterinarian, qEnvironmentVariable("ZAMPALOG_PASSWORD")),
                 Users::Change::Done);
    }
};

// The login with a login for each person: the database that does not answer is never a first
// start, wrong passwords lock a user out on every desk, and the person logged in is known.
class PeopleLoginTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;
    std::unique_ptr<WorkFolder> m_work;

    QString settingsPath() const { return m_settingsDir.filePath("settings.ini"); }

private slots:
    void init()
    {
        m_work.reset();
        m_work = std::make_unique<WorkFolder>();
        QFile::remove(settingsPath());
        Credentials::useSettingsFile(settingsPath());
        Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
    }
    void cleanup()
    {
        People::clearCurrent();
        Clock::setNow(QDateTime());
        m_work.reset();
    }
    void cleanupTestCase() { Credentials::useSettingsFile(QString()); }

    // A server that does not answer, with no login in the desk's settings file: its reason and
    // "Riprova", never the first start's choice of a new password.
    void serverDownIsNoFirstStart()
    {
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        QVERIFY(QFile::remove(settingsPath()));
        ScopedEnvironment down(Engine::AddressVariable,
                               "postgresql://postgres@127.0.0.1:1/zampalog?connect_timeout=2");
        MessageLog log;
        frmLogin login;
        QVERIFY(!login.isChoosingCredentials());
        QVERIFY(login.isWaitingForTheDatabase());
        QVERIFY(!login.findChild<QLineEdit *>("txtRepeatPassword"));
        QVERIFY(!login.findChild<QLabel *>("lblFirstStart"));
        const auto *reason = login.findChild<QLabel *>("lblDatabase");
        QVERIFY(reason);
        QVERIFY2(reason->text().startsWith("Il database non risponde"), qPrintable(reason->text()));
        QVERIFY(login.findChild<QPushButton *>("cmdRetry"));
        // The database's own message came first, as an error.
        const QList<Message> messages = log.take();
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages[0].kind, Message::Error);
        // Nothing typed gets in while the database does not answer.
        logIn(login, "Intruso", "nuova");
        QVERIFY(!login.loginSucceeded());
        log.clear();
        QVERIFY(!Credentials::set("Intruso", "nuova"));
        log.clear();
    }

    // The answer comes back: "Riprova" gives the usual login.
    void retryAfterTheServerAnswers()
    {
        if (!TestDb::onServer())
            QSKIP("the test server answers only when the suite runs on one");
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        QVERIFY(QFile::remove(settingsPath()));
        const QByteArray address = qgetenv(Engine::AddressVariable);
        std::unique_ptr<frmLogin> login;
        {
            ScopedEnvironment down(Engine::AddressVariable,
                                   "postgresql://postgres@127.0.0.1:1/zampalog?connect_timeout=2");
            MessageLog log;
            login = std::make_unique<frmLogin>();
            QVERIFY(login->isWaitingForTheDatabase());
            log.clear();
        }
        QCOMPARE(qgetenv(Engine::AddressVariable), address);
        login->findChild<QPushButton *>("cmdRetry")->click();
        QVERIFY(!login->isWaitingForTheDatabase());
        QVERIFY(!login->isChoosingCredentials());
        logIn(*login, "Medico", "Coda lunga");
        QVERIFY(login->loginSucceeded());
    }

    // A file another program holds locked: its reason and "Riprova"; once it lets go, the
    // usual login.
    void lockedFileIsNoFirstStart()
    {
        if (TestDb::onServer())
            QSKIP("a file's lock");
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        QVERIFY(QFile::remove(settingsPath()));
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start("python3", {"-c",
                                 "import fcntl, sys\n"
                                 "f = open(sys.argv[1], 'r+b')\n"
                                 "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                 "print('locked', flush=True)\n"
                                 "sys.stdin.read()\n",
                                 m_work->filePath(DatabaseFileName)});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        {
            MessageLog log;
            frmLogin login;
            QVERIFY(!login.isChoosingCredentials());
            QVERIFY(login.isWaitingForTheDatabase());
            QVERIFY(!log.all().isEmpty());
            log.clear();
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
            login.findChild<QPushButton *>("cmdRetry")->click();
            QVERIFY(!login.isWaitingForTheDatabase());
            QVERIFY(!login.isChoosingCredentials());
            logIn(login, "Medico", "Coda lunga");
            QVERIFY(login.loginSucceeded());
        }
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    // A database read and found with no user is the one first start.
    void emptyDatabaseIsTheFirstStart()
    {
        MessageLog log;
        frmLogin login;
        QVERIFY(login.isChoosingCredentials());
        QVERIFY(!login.isWaitingForTheDatabase());
        QVERIFY(!login.findChild<QPushButton *>("cmdRetry"));
        login.findChild<QLineEdit *>("txtRepeatPassword")->setText("Gatto-Nero7");
        logIn(login, "Reception", "Gatto-Nero7");
        QVERIFY(login.loginSucceeded());
        QCOMPARE(People::current().userName, QString("Reception"));
        QCOMPARE(People::current().role, Role::Administrator);
        QCOMPARE(
            TestDb::scalar("SELECT ruolo FROM Utenti WHERE nome_utente = 'Reception'").toString(),
            QString("Amministratore"));
        QVERIFY(log.all().isEmpty());
    }

    // Five wrong passwords in a row lock the user out for five minutes, with a message that
    // says how long; the right password then waits too, and works once the time is over.
    void fiveWrongPasswordsLockOut()
    {
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        MessageLog log;
        frmLogin login;
        for (int i = 1; i < Users::AttemptsBeforeLockOut; ++i) {
            logIn(login, "Medico", "sbagliata");
            QCOMPARE(log.takeSummary(),
                     QStringList{"Notice:Accesso:Password non valida. Riprovare."});
        }
        logIn(login, "Medico", "sbagliata");
        const QString fiveMinutes = Users::lockOutText(5);
        QVERIFY(fiveMinutes.contains("5 minuti"));
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + fiveMinutes});
        Clock::setNow(Clock::now().addSecs(4 * 60 + 1));
        logIn(login, "Medico", "Coda lunga");
        QVERIFY(!login.loginSucceeded());
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + Users::lockOutText(1)});
        QVERIFY(Users::lockOutText(1).contains("1 minuto"));
        Clock::setNow(Clock::now().addSecs(60));
        logIn(login, "Medico", "Coda lunga");
        QVERIFY(login.loginSucceeded());
        QVERIFY(log.all().isEmpty());
        // A login that went through starts the count again.
        QCOMPARE(TestDb::scalar("SELECT tentativi_falliti FROM Utenti").toInt(), 0);
    }

    // Wrong passwords typed on two desks count together: the lock-out is the database's.
    void lockOutIsSharedByTwoDesks()
    {
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        for (int tries : {2, 2}) {
            QProcess desk;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ZAMPALOG_USER", "Medico");
            environment.insert("ZAMPALOG_TRIES", QString::number(tries));
            desk.setProcessEnvironment(environment);
            desk.setWorkingDirectory(m_work->path());
            desk.setProcessChannelMode(QProcess::MergedChannels);
            desk.start(QCoreApplication::applicationFilePath(), {"WrongPasswordDesk"});
            QVERIFY(desk.waitForFinished(60000));
            QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                     desk.readAll().constData());
        }
        QCOMPARE(TestDb::scalar("SELECT tentativi_falliti FROM Utenti").toInt(), 4);
        // This desk's one wrong password is the fifth.
        MessageLog log;
        frmLogin login;
        logIn(login, "Medico", "ancora sbagliata");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + Users::lockOutText(5)});
        logIn(login, "Medico", "Coda lunga");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + Users::lockOutText(5)});
        QVERIFY(!login.loginSucceeded());
    }

    // The way back for a lost administrator's password: the command makes the user an active
    // administrator with a temporary password, printed once, to be changed at the next login;
    // without a database in the folder it refuses and creates none.
    void administratorIsRecoveredFromTheCommandLine()
    {
        if (TestDb::onServer())
            QSKIP("the file's owner");
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        // Five wrong passwords and a lost one: the command still lets the user back in.
        for (int i = 0; i < Users::AttemptsBeforeLockOut; ++i)
            Credentials::attempt("Medico", "sbagliata");
        QProcess command;
        command.setWorkingDirectory(m_work->path());
        command.start(ZAMPALOG_PROGRAM, {"--ripristina-amministratore", "Medico"});
        QVERIFY(command.waitForFinished(60000));
        const QString said = QString::fromUtf8(command.readAllStandardOutput());
        QCOMPARE(command.exitCode(), 0);
        const QRegularExpression password("password provvisoria (\\S+) ");
        const QRegularExpressionMatch match = password.match(said);
        QVERIFY2(match.hasMatch(), qPrintable(said));
        QVERIFY(said.startsWith("L'utente Medico è ora un Amministratore attivo"));
        const Users::Attempt attempt = Credentials::attempt("Medico", match.captured(1));
        QCOMPARE(attempt.outcome, Users::Attempt::Accepted);
        QVERIFY(attempt.mustChangePassword);
        QCOMPARE(Credentials::attempt("Medico", "Coda lunga").outcome, Users::Attempt::Refused);

        QTemporaryDir empty;
        command.setWorkingDirectory(empty.path());
        command.start(ZAMPALOG_PROGRAM, {"--ripristina-amministratore", "Medico"});
        QVERIFY(command.waitForFinished(60000));
        QCOMPARE(command.exitCode(), 2);
        QVERIFY(QString::fromUtf8(command.readAllStandardError()).contains("nessun database in "));
        QVERIFY(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // A person added on one desk logs in on another at once.
    void aPersonAddedElsewhereLogsInAtOnce()
    {
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        QProcess desk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZAMPALOG_USER", "Neri");
        environment.insert("ZAMPALOG_PASSWORD", "Provvisoria-1");
        desk.setProcessEnvironment(environment);
        desk.setWorkingDirectory(m_work->path());
        desk.setProcessChannelMode(QProcess::MergedChannels);
        desk.start(QCoreApplication::applicationFilePath(), {"AddingDesk"});
        QVERIFY(desk.waitForFinished(60000));
        QVERIFY2(desk.exitStatus() == QProcess::NormalExit && desk.exitCode() == 0,
                 desk.readAll().constData());
        const Users::Attempt attempt = Credentials::attempt("Neri", "Provvisoria-1");
        QCOMPARE(attempt.outcome, Users::Attempt::Accepted);
        QCOMPARE(attempt.person.role, Role::Veterinarian);
        QCOMPARE(attempt.person.fullName, QString("Dott. Neri"));
        QVERIFY(attempt.mustChangePassword);
    }

    // A database that can only be read still lets its people in, and counts nothing.
    void readOnlyDatabaseLetsPeopleIn()
    {
        if (TestDb::onServer())
            QSKIP("a file's mode");
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        const QString file = m_work->filePath(DatabaseFileName);
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const auto restore = qScopeGuard([&file] {
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        MessageLog log;
        QCOMPARE(Credentials::attempt("Medico", "sbagliata").outcome, Users::Attempt::Refused);
        QCOMPARE(Credentials::attempt("Medico", "Coda lunga").outcome, Users::Attempt::Accepted);
        log.clear(); // the notice that the file is read-only, if the opening gave one
        QCOMPARE(TestDb::scalar("SELECT tentativi_falliti FROM Utenti").toInt(), 0);
    }

    // A wrong name counts nothing and says only that the login is wrong.
    void unknownNamesLockNobodyOut()
    {
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        MessageLog log;
        for (int i = 0; i < 2 * Users::AttemptsBeforeLockOut; ++i)
            QCOMPARE(Credentials::attempt("medico", "sbagliata").outcome, Users::Attempt::Refused);
        QCOMPARE(Credentials::attempt("Medico", "Coda lunga").outcome, Users::Attempt::Accepted);
        QVERIFY(log.all().isEmpty());
    }
};

ZAMPALOG_HIDDEN_TEST(WrongPasswordDesk)
ZAMPALOG_HIDDEN_TEST(AddingDesk)
ZAMPALOG_TEST(PeopleLoginTest)
#include "PeopleLoginTest.moc"
