/*
 * Checks the rights in two places: on the actions of the main window, opened once for each role
 * and command, and on the stores, called directly by a person whose role lacks the right. The
 * person set with People::setCurrent is shared by the whole process and decides the answer in
 * both, so a test prepares its rows first, then sets the person, then opens the window or writes.
 * MessageLog collects the messages that a refusal raises, and the tables are counted afterwards to
 * show that nothing changed.
 */
#include "core/Rights.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Clients.h"
#include "core/stores/DrugSales.h"
#include "core/stores/Invoices.h"
#include "core/stores/Patients.h"
#include "core/stores/Prescriptions.h"
#include "core/stores/RecallNotices.h"
#include "core/stores/RecordCards.h"
#include "core/stores/Users.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsSending.h"
#include "core/tax/StudioData.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QTest>

// Lets a Role travel as a column of test data: addColumn and QFETCH handle it through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Role)

// The rights of each role: the menu shows another role's commands disabled, saying whose they
// are, and the core refuses a forbidden write made by hand.
class RightsTest : public QObject
{
    Q_OBJECT

private slots:
    // Windows and the current person outlive a test function. Left in place, they would give the
    // next test the wrong role, and withoutALoginEverythingIsAllowed would not start without a
    // login.
    void cleanup()
    {
        Ui::closeAll();
        People::clearCurrent();
    }

    void menuFollowsTheRole_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tooltip");
        const QString clinical = "Riservato a: Amministratore, Veterinario.";
        const QString administrator = "Riservato a: Amministratore.";
        // The administrator needs no column, since the loop below expects each command enabled for
        // that role. `administratorOnly` does not decide whether a command is enabled; it picks
        // the sentence that the disabled command shows.
        const struct
        {
            const char *command;
            bool secretary;
            bool veterinarian;
            bool administratorOnly;
        } cases[] = {
            {"mnuInserisciA", true, true, false},     {"mnuModificaA", true, true, false},
            {"mnuEliminaA", false, true, false},      {"mnuEliminaP", false, true, false},
            {"mnuEliminaP2", false, true, false},     {"mnuInserimentoP", true, true, false},
            {"MnuScheda", false, true, false},        {"mnuStorico", true, true, false},
            {"mnuinsfarmaci", false, true, false},    {"mnuInserfatt", true, true, false},
            {"mnuStampaS", true, true, false},        {"mnuListaS", true, true, false},
            {"mnuFattgiorn", true, true, false},      {"mnucancfatt", false, true, false},
            {"mnuNotaDiCredito", false, true, false}, {"mnuSistemaTS", false, true, false},
            {"mnuDatiFiscali", false, false, true},   {"mnuagrndagest", true, true, false},
            {"mnuRichiami", true, true, false},       {"mnucertanti", false, true, false},
            {"mnupreventiv", false, true, false},     {"mnuRicetta", false, true, false},
            {"mnuPostaRichiami", false, false, true},
        };
        for (const auto &c : cases) {
            // MnuScheda, for example, makes three rows: disabled for "Segreteria" with the
            // clinical sentence, then enabled for "Veterinario" and "Amministratore" with no
            // sentence. mnuDatiFiscali is disabled for the first two, both times with the
            // administrator's sentence.
            const QString tip = c.administratorOnly ? administrator : clinical;
            QTest::addRow("Segreteria %s", c.command)
                << Role::Secretary << c.command << c.secretary << (c.secretary ? QString() : tip);
            QTest::addRow("Veterinario %s", c.command)
                << Role::Veterinarian << c.command << c.veterinarian
                << (c.veterinarian ? QString() : tip);
            QTest::addRow("Amministratore %s", c.command)
                << Role::Administrator << c.command << true << QString();
        }
    }
    void menuFollowsTheRole()
    {
        QFETCH(Role, role);
        QFETCH(QString, command);
        QFETCH(bool, enabled);
        QFETCH(QString, tooltip);
        WorkFolder folder;
        // The person is set before the window opens, so that the menu is built with this role in
        // force.
        People::setCurrent({"persona", "Persona", role});
        auto *main = qobject_cast<QMainWindow *>(Ui::open("Inizio"));
        QVERIFY(main);
        const auto *action = main->findChild<QAction *>(command);
        QVERIFY2(action, qPrintable(command));
        QCOMPARE(action->isEnabled(), enabled);
        // The tooltip is compared only on a disabled command; the empty text in the rows of the
        // enabled ones is not checked.
        if (!enabled)
            QCOMPARE(action->toolTip(), tooltip);
    }

    // Without a login (the command line, a program that opens screens) every command is there.
    void withoutALoginEverythingIsAllowed()
    {
        // Shows that no person is left from an earlier test; otherwise the loop would measure that
        // person's role and not the absence of a login.
        QVERIFY(!People::hasLogin());
        for (const Rights::Rule &rule : Rights::table())
            QVERIFY(Rights::currentMay(rule.action));
    }

    // The core asks again: a deletion by hand as "Segreteria" is refused with an Italian
    // message and leaves the rows as they were.
    void coreRefusesAForbiddenWrite_data()
    {
        QTest::addColumn<bool>("client");
        QTest::newRow("client") << true;
        QTest::newRow("patient") << false;
    }
    // Tries the same deletion twice on the same rows, first in a role without the right and then
    // in one with it, so that the role is the one thing that changes between the two outcomes.
    void coreRefusesAForbiddenWrite()
    {
        QFETCH(bool, client);
        WorkFolder folder;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 animal = Fixtures::patient("Fido", owner);
        // Set after the fixtures, which write their rows without a login and so are not held to
        // this role's rights.
        People::setCurrent({"banco", "Banco", Role::Secretary});
        MessageLog log;
        const Connection db;
        const Outcome outcome = client ? Clients::remove(db, owner) : Patients::remove(db, animal);
        QCOMPARE(outcome, Outcome::Failed);
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QVERIFY2(messages[0].text.startsWith("Operazione non consentita: l'utente banco "
                                             "(Segreteria) non può eseguirla."),
                 qPrintable(messages[0].text));
        // Both tables are counted for both rows of data: a refused deletion of the client must not
        // have taken the client's animal with it either.
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Anagrafica").toInt(), 1);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Animali").toInt(), 1);
        People::setCurrent({"medico", "Medico", Role::Veterinarian});
        // Done here shows that the rows could be deleted all along, and that the refusal above
        // came from the role and not from the data.
        QCOMPARE(client ? Clients::remove(db, owner) : Patients::remove(db, animal), Outcome::Done);
    }

    // Every write the core checks, made by hand in a role that lacks it: refused, saying so,
    // and nothing written.
    void everyCheckedWriteIsRefused_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<Role>("role");
        QTest::addColumn<QString>("reserved");
        const QString clinical = "Riservato a: Amministratore, Veterinario.";
        QTest::newRow("record card") << "card" << Role::Secretary << clinical;
        QTest::newRow("drug sale") << "drug" << Role::Secretary << clinical;
        QTest::newRow("voided invoice") << "void" << Role::Secretary << clinical;
        QTest::newRow("studio's data, vet")
            << "studio" << Role::Veterinarian << "Riservato a: Amministratore.";
        QTest::newRow("a user, vet")
            << "user" << Role::Veterinarian << "Riservato a: Amministratore.";
        QTest::newRow("STS files prepared") << "sts-prepare" << Role::Secretary << clinical;
        QTest::newRow("STS sending") << "sts-send" << Role::Secretary << clinical;
        QTest::newRow("prescription") << "prescription" << Role::Secretary << clinical;
        QTest::newRow("mail settings, vet")
            << "mail" << Role::Veterinarian << "Riservato a: Amministratore.";
    }
    void everyCheckedWriteIsRefused()
    {
        QFETCH(QString, write);
        QFETCH(Role, role);
        QFETCH(QString, reserved);
        WorkFolder folder;
        // One invoice for the role to act on. It is made before the person is set, and the query
        // on Fatture at the end reads its state back.
        Fixtures::invoice({});
        People::setCurrent({"persona", "Persona", role});
        MessageLog log;
        const Connection db;
        // The stores report a refusal in different ways: a negative code from an insert, false
        // from a save, an empty result from the STS calls, a value of an enum from the others.
        // Each branch turns its own form into this one flag.
        bool refused = false;
        if (write == "card") {
            RecordCard card;
            card.patientName = "Fido";
            refused = RecordCards::insert(db, card) < 0;
        } else if (write == "drug") {
            DrugSale sale;
            sale.drug = "Aspirina";
            refused = DrugSales::insert(db, sale) < 0;
        } else if (write == "void") {
            bool failed = false;
            // The false result alone is not enough here: `failed` must be set too, so that the
            // refusal counts as a failure and not just as an invoice left uncancelled.
            refused = !Invoices::cancel(db, 1, 2026, &failed) && failed;
        } else if (write == "studio") {
            StudioData data;
            data.surname = "Rossi";
            refused = !Studio::save(data);
        } else if (write == "sts-prepare") {
            const StsFile::Outcome outcome = StsFile::prepare(2026, folder.filePath("sts"));
            refused = outcome.paths.isEmpty() && outcome.documents == 0;
        } else if (write == "sts-send") {
            const StsSending::Result result = StsSending::send(2026);
            refused = result.lines.isEmpty();
        } else if (write == "prescription") {
            Prescription prescription;
            prescription.patientCode = 1;
            prescription.number = "1234567890123";
            refused = Prescriptions::store(db, prescription) < 0;
        } else if (write == "mail") {
            MailSettings settings;
            settings.clinic = "Studio Rossi";
            // For the mail settings a missing right comes back as DatabaseFailed, the same value
            // as a failed write; the message checked below tells that it was the right.
            refused = RecallNotices::saveMailSettings(settings) ==
                      RecallNotices::MailSaved::DatabaseFailed;
        } else {
            refused =
                Users::add(db, "Nuovo", "Nuovo", Role::Secretary, "x") == Users::Change::Refused;
        }
        QVERIFY(refused);
        const QList<Message> messages = log.take();
        // A refusal is told once. The message must end with the sentence that says who may do it,
        // which is the part that differs between the rows of data.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.endsWith(reserved), qPrintable(messages[0].text));
        // The tables are checked after each write, not just the one it aimed at, so a write that
        // strays into another table is noticed too. Utenti stays at 0 because setCurrent names a
        // person without storing a user.
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM SchedaPaziente").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Farmaci").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT stato_fattura FROM Fatture").toString(), QString("Attiva"));
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM DatiStudio").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Utenti").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM Ricette").toInt(), 0);
        QCOMPARE(TestDb::scalar("SELECT count(*) FROM CodaInvii").toInt(), 0);
        // The folder itself must be missing: the right is checked before anything is created on
        // disk.
        QVERIFY(!QFileInfo::exists(folder.filePath("sts")));
    }

    // Nobody can disable or demote the last active administrator; with a second one, either.
    void lastAdministratorIsKept()
    {
        WorkFolder folder;
        MessageLog log;
        const Connection db;
        // No person is set until the end of the test, so the right to change users does not come
        // into play and LastAdmin is left as the reason for a refusal.
        QCOMPARE(Users::keepFirst(db, "Capo", "$argon2id$x"), Users::Kept::Kept);
        const qint64 first = Users::all(db).front().code;
        QCOMPARE(Users::setActive(db, first, false), Users::Change::LastAdmin);
        QCOMPARE(Users::setRole(db, first, Role::Veterinarian), Users::Change::LastAdmin);
        QCOMPARE(Users::add(db, "Vice", "Vice Capo", Role::Administrator, "provvisoria"),
                 Users::Change::Done);
        // User names are compared without regard to case: "vice" collides with "Vice".
        QCOMPARE(Users::add(db, "vice", "Altro", Role::Secretary, "x"), Users::Change::NameTaken);
        QCOMPARE(Users::setRole(db, first, Role::Veterinarian), Users::Change::Done);
        const qint64 second = Users::all(db).back().code;
        // Capo is still active but now a veterinarian, so Vice is the one administrator left. The
        // rule counts active administrators and not active users, who are 2 as the next line
        // shows.
        QCOMPARE(Users::setActive(db, second, false), Users::Change::LastAdmin);
        QCOMPARE(Users::activeCount(db), 2);
        // A person who is not an administrator changes no user.
        People::setCurrent({"Capo", "Capo", Role::Veterinarian});
        // Vice is still the last administrator, yet the answer is Refused and not LastAdmin: the
        // right of the person asking is checked before the rule on administrators.
        QCOMPARE(Users::setActive(db, second, false), Users::Change::Refused);
        // The log has been open since the start of the test, so one message in all also shows that
        // the LastAdmin and NameTaken answers above raised none; telling the user about those is
        // left to the caller.
        QCOMPARE(log.take().size(), 1);
        QVERIFY(log.all().isEmpty());
    }

    // The temporary password is asked to be changed at the next login; the owner's change
    // needs the old one.
    void temporaryPasswordThenOwnChange()
    {
        WorkFolder folder;
        const Connection db;
        QCOMPARE(Users::add(db, "Banco", "Banco Uno", Role::Secretary, "provvisoria"),
                 Users::Change::Done);
        Users::Attempt attempt = Users::logIn(db, "Banco", "provvisoria");
        QCOMPARE(attempt.outcome, Users::Attempt::Accepted);
        QVERIFY(attempt.mustChangePassword);
        QCOMPARE(attempt.person.role, Role::Secretary);
        // A wrong old password changes nothing: the temporary one is still accepted as the old
        // password on the next line.
        QCOMPARE(Users::changePassword(db, "Banco", "sbagliata", "nuova"), Users::Change::Refused);
        QCOMPARE(Users::changePassword(db, "Banco", "provvisoria", "nuova"), Users::Change::Done);
        attempt = Users::logIn(db, "Banco", "nuova");
        QCOMPARE(attempt.outcome, Users::Attempt::Accepted);
        QVERIFY(!attempt.mustChangePassword);
        const qint64 code = Users::all(db).front().code;
        // Banco is the only user and no administrator, so the rule on the last administrator does
        // not stop this change.
        QCOMPARE(Users::setActive(db, code, false), Users::Change::Done);
        // The password is the right one; being disabled is enough for the login to be refused.
        QCOMPARE(Users::logIn(db, "Banco", "nuova").outcome, Users::Attempt::Refused);
    }
};

ZAMPALOG_TEST(RightsTest)
#include "RightsTest.moc"
