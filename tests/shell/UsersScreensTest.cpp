/*
 * Drives the real windows by the names of their controls, as a person would, and compares the
 * messages shown with the expected ones; what was stored is then read back through Credentials,
 * Users or the list on the screen. Before each test init makes a new WorkFolder, clears the
 * settings file and leaves "Capo" logged in as the one administrator. takeSummary empties the log
 * as it reads it, so each comparison covers just the messages since the one before, and the steps
 * of a test depend on their order.
 */
#include "core/People.h"
#include "core/Rights.h"
#include "core/db/Database.h"
#include "core/stores/Users.h"
#include "shell/Credentials.h"
#include "shell/IdleLock.h"
#include "shell/frmBlocco.h"
#include "shell/frmLogin.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The line of the users' list that shows the user name, or -1.
int lineOf(const ResultList *list, const QString &userName)
{
    // Column 0 holds the user name, and the comparison minds upper and lower case.
    for (int row = 0; row < list->count(); ++row)
        if (list->text(row, 0) == userName)
            return row;
    return -1;
}

} // namespace

// The screens of the people: "Utenti", "Cambia password", the temporary password changed at
// the login, and the lock of an idle program.
class UsersScreensTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class, so its settings.ini passes from test to test and init has
    // to remove it; `m_work` is made new for each test.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<WorkFolder> m_work;

private slots:
    void init()
    {
        m_work = std::make_unique<WorkFolder>();
        Credentials::useSettingsFile(m_settingsDir.filePath("settings.ini"));
        QFile::remove(m_settingsDir.filePath("settings.ini"));
        // Makes Capo the first user of the new database, which is why the users' list starts with
        // one line. The folder must already exist at this point.
        QVERIFY(Credentials::set("Capo", "Capo-1"));
        People::setCurrent({"Capo", "Capo", Role::Administrator});
    }
    void cleanup()
    {
        // The windows go first, while the person and the database they work with are still there.
        Ui::closeAll();
        People::clearCurrent();
        m_work.reset();
    }
    void cleanupTestCase() { Credentials::useSettingsFile(QString()); }

    // The administrator adds a person, who then logs in (with the temporary password, to be
    // changed), changes the role and disables them; the last administrator stays.
    void administratorManagesThePeople()
    {
        MessageLog log;
        QWidget *screen = Ui::open("Utenti");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Utenti"));
        auto *list = screen->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QCOMPARE(list->count(), 1);
        // The control names say little. Text1 is the user name, Text2 the full name, Combo1 the
        // role and Text3 the temporary password. Command1 adds the person, Command2 changes the
        // role, Command3 disables and Command4 enables again. In the list, column 2 shows the role
        // and column 3 whether the person is active.
        Ui::setText(screen, "Text1", "Banco");
        Ui::setText(screen, "Text2", "Anna Banco");
        Ui::choose(screen, "Combo1", "Segreteria");
        Ui::setText(screen, "Text3", "provvisoria");
        Ui::click(screen, "Command1");
        // A summary reads as kind, title and text, joined by colons.
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(list->count(), 2);
        const int banco = lineOf(list, "Banco");
        QVERIFY(banco >= 0);
        QCOMPARE(list->text(banco, 2), QString("Segreteria"));
        // The same name again, in other letters, is refused.
        Ui::setText(screen, "Text1", "BANCO");
        Ui::setText(screen, "Text3", "altra");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Esiste già un utente con questo nome."});
        // Nothing selected.
        list->clearSelection();
        // Clearing the selection leaves the current index where it was, so both are reset to have
        // truly no user chosen.
        list->setCurrentIndex(QModelIndex());
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Selezionare un utente nell'elenco."});
        // The last administrator is neither disabled nor demoted.
        list->selectRow(lineOf(list, "Capo"));
        Ui::click(screen, "Command3");
        const QString last = "Error:ERRORE:Deve restare almeno un Amministratore attivo: "
                             "l'ultimo non si può disattivare né cambiare di ruolo.";
        QCOMPARE(log.takeSummary(), QStringList{last});
        // The role is the second way to lose the last administrator, and it gets the same refusal
        // as disabling.
        Ui::choose(screen, "Combo1", "Veterinario");
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), QStringList{last});
        // Another person's role and state.
        list->selectRow(lineOf(list, "Banco"));
        // Combo1 still holds "Veterinario" from the refused attempt on Capo, so that is the role
        // Banco receives.
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(list->text(lineOf(list, "Banco"), 2), QString("Veterinario"));
        // The line is looked up by name again after an update, so the test does not rely on the
        // selection or the order of the list staying as they were.
        list->selectRow(lineOf(list, "Banco"));
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(list->text(lineOf(list, "Banco"), 3), QString("No"));
        // The password is right, but a disabled person is refused with it. The same attempt is
        // accepted further down, once Command4 has enabled Banco again.
        QCOMPARE(Credentials::attempt("Banco", "provvisoria").outcome, Users::Attempt::Refused);
        list->selectRow(lineOf(list, "Banco"));
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        // A new person's first login asks for a new password before the program opens.
        const Users::Attempt attempt = Credentials::attempt("Banco", "provvisoria");
        QCOMPARE(attempt.outcome, Users::Attempt::Accepted);
        // The demand for a new password has outlived the change of role and the time spent
        // disabled.
        QVERIFY(attempt.mustChangePassword);
    }

    // The first login with a temporary password: the login asks for a new one, twice.
    void temporaryPasswordIsChangedAtTheLogin()
    {
        {
            // The block closes this connection before the login window starts its own work.
            const Connection db;
            QCOMPARE(Users::add(db, "Banco", "Banco", Role::Secretary, "provvisoria"),
                     Users::Change::Done);
        }
        // Capo, set by init, was needed to add Banco, since adding a user is the administrator's
        // right. The login then starts with nobody logged in.
        People::clearCurrent();
        MessageLog log;
        frmLogin login;
        login.findChild<QLineEdit *>("txtUserName")->setText("Banco");
        login.findChild<QLineEdit *>("txtPassword")->setText("provvisoria");
        login.findChild<QPushButton *>("cmdOK")->click();
        // The temporary password is correct, yet the login is not complete: the same window now
        // asks for a new password, and the same button confirms it.
        QVERIFY(!login.loginSucceeded());
        QVERIFY(login.isAskingForANewPassword());
        auto *fresh = login.findChild<QLineEdit *>("txtNewPassword");
        auto *again = login.findChild<QLineEdit *>("txtRepeatNewPassword");
        QVERIFY(fresh && again);
        fresh->setText("Nuova-1");
        again->setText("Nuova-2");
        login.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Accesso:Le due password non coincidono. Riprovare."});
        // The two fields agree this time, so the comparison between them passes and the rule
        // against keeping the temporary password is the one that answers.
        fresh->setText("provvisoria");
        again->setText("provvisoria");
        login.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Accesso:La nuova password deve essere diversa da quella "
                             "provvisoria."});
        fresh->setText("Nuova-1");
        again->setText("Nuova-1");
        login.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(login.loginSucceeded());
        // The person becomes the current one only now that the password has been changed.
        QCOMPARE(People::current().userName, QString("Banco"));
        QCOMPARE(People::current().role, Role::Secretary);
        // A fresh attempt shows that the new password was stored and that it is no longer treated
        // as temporary.
        const Users::Attempt next = Credentials::attempt("Banco", "Nuova-1");
        QCOMPARE(next.outcome, Users::Attempt::Accepted);
        QVERIFY(!next.mustChangePassword);
    }

    void ownPasswordIsChanged()
    {
        MessageLog log;
        QWidget *screen = Ui::open("CambiaPassword");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Cambia password"));
        // Text1 takes the current password, Text2 the new one and Text3 its repetition. The new
        // ones agree here, so the wrong current password is the only thing to complain about.
        Ui::setText(screen, "Text1", "sbagliata");
        Ui::setText(screen, "Text2", "Nuova-1");
        Ui::setText(screen, "Text3", "Nuova-1");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:La password attuale non è valida."});
        Ui::setText(screen, "Text1", "Capo-1");
        // Text2 keeps "Nuova-1" from the first attempt, so changing Text3 alone makes the pair
        // differ, and setting it back further down makes it agree again.
        Ui::setText(screen, "Text3", "Nuova-2");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Le due password non coincidono. Riprovare."});
        Ui::setText(screen, "Text3", "Nuova-1");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QVERIFY(Credentials::check("Capo", "Nuova-1"));
        // The old password must stop working; the check before this one would pass even if both
        // were accepted.
        QVERIFY(!Credentials::check("Capo", "Capo-1"));
    }

    // The rights' table, for the administrator: each activity with a "Sì" or "No" per role.
    void rightsAreShown()
    {
        QWidget *screen = Ui::open("Diritti");
        QVERIFY(screen);
        auto *list = screen->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QCOMPARE(list->count(), Rights::table().size());
        QCOMPARE(list->text(0, 0), Rights::table().first().what);
        for (int row = 0; row < list->count(); ++row) {
            // This activity is reserved to the administrator, so its line tells the
            // administrator's column, 1, from those of the other two roles.
            if (list->text(row, 0) == "Dati fiscali dello studio") {
                QCOMPARE(list->text(row, 1), QString("Sì"));
                QCOMPARE(list->text(row, 2), QString("No"));
                QCOMPARE(list->text(row, 3), QString("No"));
            }
        }
    }

    // The idle lock: none while the clinic has one person, nor with 0 minutes; with a second
    // person after the clinic's minutes (15 unless chosen). Locked, every window is hidden;
    // the right password brings each back with what was typed in it.
    void idleLockKeepsWhatWasTyped()
    {
        IdleLock lock;
        // The number of people and the clinic's minutes are read when start is called, so the test
        // calls it again after each change; 0 minutes means that the lock is off.
        lock.start();
        QCOMPARE(lock.minutes(), 0);
        const Connection db;
        QCOMPARE(Users::add(db, "Banco", "Banco", Role::Secretary, "provvisoria"),
                 Users::Change::Done);
        lock.start();
        QCOMPARE(lock.minutes(), Users::DefaultIdleLockMinutes);
        // A stored 0 differs from no stored value: with two people the missing value gave the
        // default, while 0 turns the lock off.
        QCOMPARE(Users::setIdleLockMinutes(db, 0), Users::Change::Done);
        lock.start();
        QCOMPARE(lock.minutes(), 0);
        QCOMPARE(Users::setIdleLockMinutes(db, 7), Users::Change::Done);
        lock.start();
        QCOMPARE(lock.minutes(), 7);

        MessageLog log;
        // A QPointer becomes null when its window is destroyed. Finding it set after the unlocking
        // shows that the same window was hidden and shown again, not closed and opened anew.
        QPointer<QWidget> entry = Ui::open("InserimentoA");
        QVERIFY(entry && QTest::qWaitForWindowExposed(entry));
        auto *surname = entry->findChild<QLineEdit *>("Text1");
        // Typed key by key because setText would clear the field's modified mark, which the test
        // wants to find still set at the end.
        QTest::keyClicks(surname, "Verdi");
        // Called directly, in place of waiting the 7 minutes without activity.
        lock.lock();
        QVERIFY(lock.isLocked());
        QVERIFY(!entry->isVisible());
        frmBlocco *dialog = lock.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit *>("txtUserName")->text(), QString("Capo"));
        dialog->findChild<QLineEdit *>("txtPassword")->setText("sbagliata");
        dialog->findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Accesso:Password non valida. Riprovare."});
        QVERIFY(lock.isLocked());
        // Escape closes an ordinary dialog; here it must leave the program locked.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(lock.isLocked());
        dialog->findChild<QLineEdit *>("txtPassword")->setText("Capo-1");
        dialog->findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(!lock.isLocked());
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(surname->text(), QString("Verdi"));
        QVERIFY(surname->isModified());
        // Unlocking with the right password shows no message, and neither did Escape.
        QVERIFY(log.all().isEmpty());
    }
};

ZAMPALOG_TEST(UsersScreensTest)
#include "UsersScreensTest.moc"
