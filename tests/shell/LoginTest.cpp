/*
 * These tests run the login window and the credential functions against the two places a login can
 * be kept: the settings file and the database of the current WorkFolder. Each test function, and
 * each of its data rows, starts with neither holding a login. It then builds its own state,
 * through Credentials::set or by writing the file, and reads the result back through a new
 * frmLogin and Credentials::check. The settings path is held by Credentials, not by the test
 * object, so init sets it and cleanupTestCase gives it up. A MessageLog made ahead of a click
 * records the messages that click raises.
 */
#include "shell/Credentials.h"
#include "shell/frmLogin.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init and cleanup run around every single row.
class LoginTest : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run, so nothing in it is fresh by itself: init has to delete
    // the file inside it before each test.
    QTemporaryDir m_settingsDir;
    // Each test starts from a database of its own (a file, or a database on the test server).
    std::unique_ptr<WorkFolder> m_work;

    QString settingsPath() const { return m_settingsDir.filePath("settings.ini"); }

    // What a desk's login window offers, and whether it lets the user in.
    static bool asksToChoose()
    {
        // A window is built for each call and not shown, so the answer reflects the settings file
        // and the database as they are at that moment.
        const frmLogin login;
        return login.isChoosingCredentials();
    }

private slots:
    void init()
    {
        // Assigning the new folder directly would build it while the old one still existed, since
        // the old object is destroyed last. The reset keeps the two from overlapping.
        m_work.reset();
        m_work = std::make_unique<WorkFolder>();
        // The result is ignored on purpose of the first run: removing a file that does not exist
        // returns false, and that is no failure here.
        QFile::remove(settingsPath());
        Credentials::useSettingsFile(settingsPath());
    }
    // Qt Test calls this after a failed test too, so a database does not outlive the test that
    // used it.
    void cleanup() { m_work.reset(); }
    // Runs once after the last test, while m_settingsDir still exists, so Credentials is not left
    // pointing into a deleted directory.
    void cleanupTestCase() { Credentials::useSettingsFile(QString()); }

    // The login is the database's: removing or emptying the settings file asks for the same
    // password again, never for a new choice.
    void loginSurvivesTheSettingsFile_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("file removed") << true;
        QTest::newRow("hash emptied") << false;
    }
    void loginSurvivesTheSettingsFile()
    {
        QFETCH(bool, removed);
        MessageLog log;
        QVERIFY(Credentials::set("Reception", "Gatto-Nero7"));
        if (removed) {
            // Removal fails when there is no file, so this also proves that Credentials::set wrote
            // one.
            QVERIFY(QFile::remove(settingsPath()));
        } else {
            // QSettings writes its changes at the latest in its destructor. The end of this block
            // therefore puts them on disk before the login window is made.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue("accesso/hash", QString());
            // The name changes along with the hash, so a login that took its user from the file
            // would show up in the checks below.
            settings.setValue("accesso/utente", "Intruso");
        }
        QVERIFY(!asksToChoose());
        QVERIFY(Credentials::check("Reception", "Gatto-Nero7"));
        QVERIFY(!Credentials::check("Intruso", "Gatto-Nero7"));
        QVERIFY(!Credentials::check("Reception", "nuova"));
        // A new choice is refused while the database holds a login.
        QVERIFY(!Credentials::set("Intruso", "nuova"));
        // A refused choice must leave no trace: the new pair does not work and the old pair still
        // does.
        QVERIFY(!Credentials::check("Intruso", "nuova"));
        QVERIFY(Credentials::check("Reception", "Gatto-Nero7"));

        // The same login is now tried through the window. click() works on a button whose window
        // has not been shown, so no exposure is waited for.
        frmLogin login;
        login.findChild<QLineEdit *>("txtUserName")->setText("Reception");
        login.findChild<QLineEdit *>("txtPassword")->setText("Gatto-Nero7");
        login.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(login.loginSucceeded());
        QVERIFY(log.all().isEmpty());
    }

    // The window is wide enough for its whole title beside the title bar's icon and buttons,
    // in the first start's form and in the usual one.
    void titleShowsWhole_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("first start") << false;
        QTest::newRow("usual") << true;
    }
    void titleShowsWhole()
    {
        QFETCH(bool, configured);
        if (configured)
            QVERIFY(Credentials::set("Reception", "Gatto-Nero7"));
        frmLogin login;
        // Confirms that the window has the form the row is about before its width is measured.
        QCOMPARE(login.isChoosingCredentials(), !configured);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // The title is measured in the window's own font made bold, as an estimate of what the
        // title bar uses.
        QFont bold = login.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QCOMPARE(login.windowTitle(), QString("Accesso a Zampalog"));
        // The icon and three buttons of a usual title bar, each about two letters high.
        QVERIFY2(login.width() >=
                     metrics.horizontalAdvance(login.windowTitle()) + 4 * 2 * metrics.height(),
                 qPrintable(QString::number(login.width())));
    }

    // A settings file of the current kind, kept from before the login went into the database,
    // is taken over by a database that holds none; a hash of another kind is not.
    void settingsFileLoginIsTakenOver()
    {
        MessageLog log;
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        // Without this file the second database would have nothing to take over, and the rest of
        // the test would prove nothing.
        QVERIFY(QFile::exists(settingsPath()));
        // Another database, without a login: the next start finds the settings file's.
        m_work.reset();
        m_work = std::make_unique<WorkFolder>();
        QVERIFY(!asksToChoose());
        // This check does work as well as asserting: it brings the login into the new database.
        // Building the window alone does not, as the "window only" row of the next test shows, so
        // without this line the checks after the file's removal would fail.
        QVERIFY(Credentials::check("Medico", "Coda lunga"));
        QVERIFY(QFile::remove(settingsPath()));
        QVERIFY(!asksToChoose());
        QVERIFY(Credentials::check("Medico", "Coda lunga"));
        QVERIFY(!Credentials::check("Medico", "coda lunga"));
        QVERIFY(log.all().isEmpty());
    }

    // The login window reads the settings file alone when it holds a login: the database (a
    // file, or a server) is opened after the window is painted, and takes the login over then.
    void theWindowLeavesTheDatabaseForLater_data()
    {
        QTest::addColumn<bool>("afterPainted");
        QTest::newRow("window only") << false;
        QTest::newRow("window, then what waited for it") << true;
    }
    void theWindowLeavesTheDatabaseForLater()
    {
        QFETCH(bool, afterPainted);
        MessageLog log;
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        m_work.reset();
        m_work = std::make_unique<WorkFolder>();
        QVERIFY(!asksToChoose());
        // Called directly here, in place of the step that follows the painting of a real window.
        // The other row leaves it out to show that building the window moved nothing.
        if (afterPainted)
            Credentials::takeOverSettingsLogin();
        QVERIFY(QFile::remove(settingsPath()));
        // Without the settings file, only a database that took the login over still has one.
        QCOMPARE(asksToChoose(), !afterPainted);
        // In the "window only" row the login is gone with the file, so the same password is
        // refused. In the other row the database accepts it.
        QCOMPARE(Credentials::check("Medico", "Coda lunga"), afterPainted);
        QVERIFY(log.all().isEmpty());
    }

    // The rows are a value that is no hash, a hash with another prefix, and nothing. The prefixes
    // differ by one letter, $argon2i$ against the $argon2id$ that the program stores, so a
    // comparison has to include the closing dollar sign.
    void otherHashesAreNotTakenOver_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::newRow("plain password") << "Coda lunga";
        QTest::newRow("older kind") << "$argon2i$v=19$m=32768,t=4,p=1$c29tZXNhbHQ$"
                                       "iWh06vD8Fy27wf9npn6FXWiCX4K6pW6Ue1Bnzz07Z8A";
        QTest::newRow("empty") << "";
    }
    void otherHashesAreNotTakenOver()
    {
        QFETCH(QString, hash);
        {
            // The inner block ends the life of the QSettings object, which writes the file before
            // the first window reads it.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue("accesso/utente", "Medico");
            settings.setValue("accesso/hash", hash);
        }
        QVERIFY(asksToChoose());
        // In the "plain password" row the stored text equals the password given here, so a plain
        // comparison of the two would wrongly accept it.
        QVERIFY(!Credentials::check("Medico", "Coda lunga"));
        // The choice made then is the database's.
        QVERIFY(Credentials::set("Reception", "Gatto-Nero7"));
        // With the file gone, only the database can answer the checks that follow.
        QVERIFY(QFile::remove(settingsPath()));
        QVERIFY(!asksToChoose());
        QVERIFY(Credentials::check("Reception", "Gatto-Nero7"));
    }

    void firstStartChoosesCredentialsAndStoresOnlyAHash()
    {
        MessageLog log;
        frmLogin login;
        QVERIFY(login.isChoosingCredentials());
        QCOMPARE(login.windowTitle(), QString("Accesso a Zampalog"));
        // One line says that this is the first start and what is being chosen.
        const auto *firstStart = login.findChild<QLabel *>("lblFirstStart");
        QVERIFY(firstStart);
        QCOMPARE(firstStart->text(),
                 QString("Primo avvio: scegliere il nome utente e la password di accesso."));
        QVERIFY(!firstStart->wordWrap());
        login.findChild<QLineEdit *>("txtUserName")->setText("Reception");
        login.findChild<QLineEdit *>("txtPassword")->setText("Gatto-Nero7");
        login.findChild<QLineEdit *>("txtRepeatPassword")->setText("Gatto-Nero7");
        login.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(login.loginSucceeded());
        QVERIFY(log.all().isEmpty());

        QFile file(m_settingsDir.filePath("settings.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read as raw bytes, not through QSettings, so the password would be found
        // under whatever key it had been written.
        const QByteArray stored = file.readAll();
        QVERIFY(!stored.contains("Gatto-Nero7"));
        QVERIFY(stored.contains("$argon2id$"));
        QVERIFY(Credentials::check("Reception", "Gatto-Nero7"));
    }

    // Each row breaks one rule only. A single blank stands for the missing user, so blanks do not
    // count as a name, and where the user or the password is missing the two password boxes still
    // agree.
    void firstStartRefusesMismatchedOrEmptyChoices_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::newRow("no user") << " "
                                 << "x"
                                 << "x"
                                 << "Inserire il Nome utente.";
        QTest::newRow("no password") << "u"
                                     << ""
                                     << ""
                                     << "Inserire la Password.";
        QTest::newRow("mismatch") << "u"
                                  << "abc"
                                  << "abd"
                                  << "Le due password non coincidono. Riprovare.";
    }
    void firstStartRefusesMismatchedOrEmptyChoices()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        MessageLog log;
        frmLogin login;
        login.findChild<QLineEdit *>("txtUserName")->setText(user);
        login.findChild<QLineEdit *>("txtPassword")->setText(password);
        login.findChild<QLineEdit *>("txtRepeatPassword")->setText(repeat);
        login.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(!login.loginSucceeded());
        // A summary joins the kind of message, its title and its text with colons. Comparing the
        // whole list also rules out a second message.
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + message});
        QVERIFY(!Credentials::isConfigured());
    }

    // Each refused row differs from the stored pair in one field. The trailing blank shows that
    // the password is compared untrimmed.
    void loginChecksExactly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "Medico"
                               << "Coda lunga" << true;
        QTest::newRow("password case") << "Medico"
                                       << "coda lunga" << false;
        QTest::newRow("user case") << "medico"
                                   << "Coda lunga" << false;
        QTest::newRow("empty password") << "Medico"
                                        << "" << false;
        QTest::newRow("empty user") << ""
                                    << "Coda lunga" << false;
        QTest::newRow("trailing blank") << "Medico"
                                        << "Coda lunga " << false;
    }
    void loginChecksExactly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        // Stored before the window is made, so that the window opens in its usual form, without
        // the repeat box and the first-start line.
        QVERIFY(Credentials::set("Medico", "Coda lunga"));
        MessageLog log;
        frmLogin login;
        QVERIFY(!login.isChoosingCredentials());
        QVERIFY(!login.findChild<QLineEdit *>("txtRepeatPassword"));
        QVERIFY(!login.findChild<QLabel *>("lblFirstStart"));
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        auto *userBox = login.findChild<QLineEdit *>("txtUserName");
        auto *passwordBox = login.findChild<QLineEdit *>("txtPassword");
        QCOMPARE(passwordBox->echoMode(), QLineEdit::Password);
        userBox->setText(user);
        passwordBox->setText(password);
        login.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(login.loginSucceeded(), accepted);
        // An accepted login ends the test here, because what follows describes a refusal: one
        // message, the window still open and the password ready to be typed over.
        if (accepted) {
            QVERIFY(log.all().isEmpty());
            QVERIFY(!login.isVisible());
            return;
        }
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QString("Password non valida. Riprovare."));
        QCOMPARE(messages[0].title, QString("Accesso"));
        QCOMPARE(messages[0].icon, QMessageBox::NoIcon);
        QVERIFY(login.isVisible());
        QCOMPARE(QApplication::focusWidget(), passwordBox);
        // In the "empty password" row both sides are empty, so the comparison holds there as well.
        QCOMPARE(passwordBox->selectedText(), password);
        QCOMPARE(userBox->text(), user);
    }

    void enterPressesOkAndEscapeCancels()
    {
        QVERIFY(Credentials::set("Medico", "pw"));
        MessageLog log;
        {
            frmLogin login;
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            login.findChild<QLineEdit *>("txtUserName")->setText("Medico");
            auto *password = login.findChild<QLineEdit *>("txtPassword");
            password->setFocus();
            QTest::keyClicks(password, "pw");
            // Return goes to the password box, not to the button, so the login succeeds only if
            // the dialog passes the key on to OK.
            QTest::keyClick(password, Qt::Key_Return);
            QVERIFY(login.loginSucceeded());
        }
        {
            frmLogin login;
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            auto *user = login.findChild<QLineEdit *>("txtUserName");
            user->setFocus();
            QTest::keyClick(user, Qt::Key_Escape);
            QVERIFY(!login.loginSucceeded());
            // A dialog's result is Rejected before it is ever closed, so this line alone would not
            // prove that Escape worked; the visibility check after it does.
            QCOMPARE(login.result(), int(QDialog::Rejected));
            QVERIFY(!login.isVisible());
        }
        QVERIFY(log.all().isEmpty());
    }
};

ZAMPALOG_TEST(LoginTest)
#include "LoginTest.moc"
