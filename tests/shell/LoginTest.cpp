#include "shell/Credentials.h"
#include "shell/frmLogin.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LoginTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;

private slots:
    void init()
    {
        QFile::remove(m_settingsDir.filePath("settings.ini"));
        Credentials::useSettingsFile(m_settingsDir.filePath("settings.ini"));
    }
    void cleanupTestCase() { Credentials::useSettingsFile(QString()); }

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
        const QByteArray stored = file.readAll();
        QVERIFY(!stored.contains("Gatto-Nero7"));
        QVERIFY(stored.contains("$argon2id$"));
        QVERIFY(Credentials::check("Reception", "Gatto-Nero7"));
    }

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
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:" + message});
        QVERIFY(!Credentials::isConfigured());
    }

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
            QCOMPARE(login.result(), int(QDialog::Rejected));
            QVERIFY(!login.isVisible());
        }
        QVERIFY(log.all().isEmpty());
    }
};

ZAMPALOG_TEST(LoginTest)
#include "LoginTest.moc"
