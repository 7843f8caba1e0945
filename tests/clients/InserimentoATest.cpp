/*
 * Drives the client entry screen InserimentoA through its widgets and checks what a user and the
 * database would see: messages, focus, visible boxes and rows in Anagrafica. A test makes its
 * WorkFolder first, then a FixedDay or MessageLog where needed, and only then opens the screen,
 * since the later checks rely on that setup. Saving goes through Command1, after which the test
 * reads the message log and queries the table. Data-driven tests take their rows from the function
 * of the same name ending in _data.
 */
#include "core/db/Database.h"
#include "support/Answers.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Searches the whole widget tree under the screen by object name. The result is null when no
// QLineEdit there has that name, so the names passed in must match the form's.
QLineEdit *box(QWidget *screen, const char *name)
{
    return screen->findChild<QLineEdit *>(name);
}

// Fills the boxes a private person must have, with values that pass the checks, so a test can
// spoil one field and know which one caused the message. The apostrophe in the surname matters:
// one test expects it stored as an underscore. In the tax code, 41 is day 1 plus the 40 added for
// women, and the final Y is the right check character: the fifteen before it sum to 102, and 102
// mod 26 is 24, which is Y.
void fillPrivatePerson(QWidget *screen)
{
    Ui::setText(screen, "Text1", "D'Angelo");
    Ui::setText(screen, "Text2", "Maria");
    Ui::setText(screen, "Text19", "DNGMRA80A41F205Y");
}

} // namespace

// QtTest runs each private slot as a test of its own, once per data row where there are any. The
// tests expect exact row counts in Anagrafica, so each needs the table to start empty and must not
// lean on what an earlier one stored.
class InserimentoATest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsDefaults()
    {
        WorkFolder folder;
        // The day has to be fixed before the screen opens, because Text16 is already filled when
        // the test reads it: 7 April 2026 shows as 07/04/26, day first with a two-digit year.
        FixedDay day(QDate(2026, 4, 7));
        QWidget *screen = Ui::open("InserimentoA");
        QCOMPARE(screen->windowTitle(), QString("Inserimento Anagrafe"));
        QVERIFY(screen->findChild<QRadioButton *>("Option1")->isChecked());
        QVERIFY(!screen->findChild<QRadioButton *>("Option2")->isChecked());
        QCOMPARE(Ui::text(screen, "Text16"), QString("07/04/26"));
        auto *sex = screen->findChild<QComboBox *>("Combo1");
        QCOMPARE(sex->currentText(), QString("Maschio"));
        QCOMPARE(sex->count(), 3);
        // The third entry is blank, which lets a client be saved without a sex; the legal person
        // test chooses it.
        QCOMPARE(sex->itemText(2), QString());
        for (const char *name : {"Text1", "Text2", "Text19"})
            QVERIFY2(Form::isRequired(box(screen, name)), name);
        QVERIFY(!Form::isRequired(box(screen, "Text18")));
        // isVisible() is true only when the parents are shown too, so this also needs the screen
        // itself to be on display.
        QVERIFY(screen->findChild<QLabel *>("Label2")->isVisible());
        QStringList captions;
        // Collects hidden labels as well as visible ones, so the two checks below prove that the
        // captions exist, not that both can be seen at once.
        for (const QLabel *label : screen->findChildren<QLabel *>())
            captions << label->text();
        QVERIFY(captions.contains("Cognome"));
        QVERIFY(captions.contains("Ragione"));
        // The picture sits beside the program; the test copies it there too.
        QVERIFY(!screen->findChild<QLabel *>("Picture1")->pixmap().isNull());
    }

    // Follows the boxes through a switch to legal person and back. Option2 empties and hides the
    // first name, empties the tax code and makes Text18 required; Option1 reverses what is
    // required and shown, but emptied text stays lost. The surname is required under both.
    void optionsTakeEffectEveryClick()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("InserimentoA");
        fillPrivatePerson(screen);
        Ui::click(screen, "Option2");
        QCOMPARE(Ui::text(screen, "Text2"), QString());
        QCOMPARE(Ui::text(screen, "Text19"), QString());
        QVERIFY(!box(screen, "Text2")->isVisible());
        QVERIFY(!screen->findChild<QLabel *>("Label2")->isVisible());
        QVERIFY(Form::isRequired(box(screen, "Text18")));
        QVERIFY(!Form::isRequired(box(screen, "Text19")));
        QVERIFY(Form::isRequired(box(screen, "Text1")));

        // Text18 needs content before the switch back, or finding it empty afterwards would prove
        // nothing.
        Ui::setText(screen, "Text18", "01234567897");
        Ui::click(screen, "Option1");
        QCOMPARE(Ui::text(screen, "Text18"), QString());
        QCOMPARE(Ui::text(screen, "Text2"), QString()); // not brought back
        QVERIFY(box(screen, "Text2")->isVisible());
        QVERIFY(Form::isRequired(box(screen, "Text19")));
        QVERIFY(!Form::isRequired(box(screen, "Text18")));

        // Clicking the chosen option again still empties "Partita IVA".
        Ui::setText(screen, "Text18", "999");
        // A radio button that is already checked emits clicked() but not toggled(), so clearing
        // tied to toggled() would fail here.
        Ui::click(screen, "Option1");
        QCOMPARE(Ui::text(screen, "Text18"), QString());
    }

    // The rows pin the order of the checks: surname, then first name and tax code for a private
    // person, or the VAT number for a legal one. Only the first failure is reported, so "all
    // empty" expects just the surname message.
    void checksInOrder_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty") << false << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "Inserire il Cognome"
                                   << "Text1";
        // Three blanks count as no surname, although the box is not empty.
        QTest::newRow("blank surname") << false << "   "
                                       << "M"
                                       << "C"
                                       << ""
                                       << "Inserire il Cognome"
                                       << "Text1";
        QTest::newRow("no first name") << false << "R"
                                       << ""
                                       << ""
                                       << ""
                                       << "Inserire il Nome"
                                       << "Text2";
        // The tax code is a single blank and the VAT number is far too short, yet the missing tax
        // code is what gets reported.
        QTest::newRow("no tax code") << false << "R"
                                     << "M"
                                     << " "
                                     << "123"
                                     << "Inserire il Codice Fiscale"
                                     << "Text19";
        QTest::newRow("legal, no surname") << true << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "Inserire il Cognome"
                                           << "Text1";
        // First name and tax code are empty here too, but a legal person is not asked for them.
        QTest::newRow("legal, no vat") << true << "Acme"
                                       << ""
                                       << ""
                                       << ""
                                       << "Inserire la Partita IVA"
                                       << "Text18";
    }
    void checksInOrder()
    {
        QFETCH(bool, legal);
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, taxCode);
        QFETCH(QString, vat);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        // QApplication::focusWidget() gives a widget only while a window of the program is active,
        // so the screen must be exposed and activated before the focus check.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        // The option comes before the texts because choosing it empties some of the boxes.
        if (legal)
            Ui::click(screen, "Option2");
        Ui::setText(screen, "Text1", surname);
        Ui::setText(screen, "Text2", firstName);
        Ui::setText(screen, "Text19", taxCode);
        Ui::setText(screen, "Text18", vat);
        Ui::click(screen, "Command1");
        // The inner parentheses keep the preprocessor from splitting the list at its comma. One
        // error and one beep are all that is allowed, so a second message would fail the test.
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);
    }

    void privatePersonIsStoredWithApostropheAsUnderscore()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        fillPrivatePerson(screen);
        Ui::setText(screen, "Text3", "Bologna");
        Ui::setText(screen, "Text18", "12345678903");
        Ui::setText(screen, "Text12", "333 1234567");
        Ui::setText(screen, "Text13", "maria@example.it");
        Ui::setText(screen, "Text15", "Giulia");
        // Overwrites the date set when the screen opened; the row must hold the typed date and not
        // the fixed day.
        Ui::setText(screen, "Text16", "01/01/20");
        Ui::choose(screen, "Combo1", "Femmina");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM Anagrafica");
        // QCOMPARE leaves the test on failure, so first() below never runs on an empty list.
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row["tipo_persona"].toString(), QString("Fisica"));
        QCOMPARE(row["cognome"].toString(), QString("D_Angelo"));
        QCOMPARE(row["nome"].toString(), QString("Maria"));
        QCOMPARE(row["citta"].toString(), QString("Bologna"));
        QCOMPARE(row["sesso"].toString(), QString("Femmina"));
        QCOMPARE(row["partita_iva"].toString(), QString("12345678903"));
        QCOMPARE(row["codice_fiscale"].toString(), QString("DNGMRA80A41F205Y"));
        QCOMPARE(row["tel_cellulare"].toString(), QString("333 1234567"));
        QCOMPARE(row["e_mail"].toString(), QString("maria@example.it"));
        QCOMPARE(row["registrato_da"].toString(), QString("Giulia"));
        QCOMPARE(row["registrato_il"].toString(), QString("01/01/20"));
        // Nothing is cleared; the box still shows the apostrophe.
        QCOMPARE(Ui::text(screen, "Text1"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Bologna"));

        // Saving the same unchanged boxes again is not refused as a duplicate: it adds a second
        // row with its own Codice_cliente.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QList<QVariantMap> twice = TestDb::rows("SELECT Codice_cliente FROM Anagrafica");
        QCOMPARE(twice.size(), 2);
        QVERIFY(twice[0]["Codice_cliente"] != twice[1]["Codice_cliente"]);
    }

    // The owner's word on the appointments' reminders, asked beside the picture.
    void theConsentToRemindersIsKept_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("accepted, as it opens") << true << "si";
        QTest::newRow("refused") << false << "no";
    }
    void theConsentToRemindersIsKept()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, stored);
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        auto *consent = screen->findChild<QCheckBox *>("Check1");
        // Stops the test if the check box is missing, before the pointer is used.
        QVERIFY(consent);
        QVERIFY(consent->isChecked());
        QCOMPARE(consent->text(), "Accetta i promemoria degli appuntamenti");
        fillPrivatePerson(screen);
        consent->setChecked(ticked);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT consenso_promemoria FROM Anagrafica").toString(), stored);
    }

    // Fills in a private person first, so that the row proves the name and tax code emptied by
    // Option2 do not reach the table.
    void legalPersonStoredWithoutNameAndTaxCode()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        fillPrivatePerson(screen);
        Ui::click(screen, "Option2");
        Ui::setText(screen, "Text1", "Acme S.r.l.");
        Ui::setText(screen, "Text18", "01234567897");
        Ui::choose(screen, "Combo1", "");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QVariantMap row = TestDb::rows("SELECT * FROM Anagrafica").first();
        QCOMPARE(row["tipo_persona"].toString(), QString("Giuridica"));
        // QString() equals any empty string, so these comparisons accept both NULL and empty text
        // in the column.
        QCOMPARE(row["nome"].toString(), QString());
        QCOMPARE(row["codice_fiscale"].toString(), QString());
        QCOMPARE(row["sesso"].toString(), QString());
        QCOMPARE(row["partita_iva"].toString(), QString("01234567897"));
    }

    // A malformed code, CAP or province is asked about: "No" stores nothing and goes to the box,
    // "Sì" stores the client as typed.
    void malformedFieldIsAskedAbout_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question");
        // Only the last character differs from the valid code: X where the sum calls for Y.
        QTest::newRow("codice fiscale, check character")
            << "Text19"
            << "DNGMRA80A41F205X"
            << "Codice fiscale non valido: salvare comunque?";
        QTest::newRow("codice fiscale, too short")
            << "Text19"
            << "DNGMRA80A41"
            << "Codice fiscale non valido: salvare comunque?";
        // The first ten digits call for 7, not 0: the odd places add up to 20, the even ones
        // doubled, less 9 when above 9, to 23, and 43 needs 7 to reach the next ten.
        QTest::newRow("partita IVA, check digit") << "Text18"
                                                  << "01234567890"
                                                  << "Partita IVA non valida: salvare comunque?";
        // The last character is the letter O, not a zero.
        QTest::newRow("CAP with a letter") << "Text5"
                                           << "4752O"
                                           << "CAP non valido: salvare comunque?";
        QTest::newRow("province") << "Text4"
                                  << "Roma"
                                  << "Provincia non valida: salvare comunque?";
    }
    void malformedFieldIsAskedAbout()
    {
        // This local name hides the helper function box() for the rest of the test.
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, question);
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        if (!QTest::qWaitForWindowExposed(screen))
            QFAIL("not shown");
        screen->activateWindow();
        fillPrivatePerson(screen);
        Ui::setText(screen, "Text4", "bo");
        Ui::setText(screen, "Text5", "40121");
        Ui::setText(screen, "Text18", "12345678903");
        // Goes last, replacing one of the valid values above. That leaves a single malformed
        // field, so exactly one question is expected; it also shows that a lower-case "bo" passes
        // as a province.
        Ui::setText(screen, box, typed);
        {
            // The block ends this "No" before log.answer() sets the "Yes" for the second attempt.
            const Answers no(false);
            Ui::click(screen, "Command1");
        }
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:" + question});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(box));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);
        // The question reaches whoever watches the messages, who answers it.
        log.answer(true);
        Ui::click(screen, "Command1");
        // Has to come before takeSummary(), which empties the log.
        QCOMPARE(log.all().first().icon, QMessageBox::Question);
        QCOMPARE(log.takeSummary(), (QStringList{"Confirmation:CONFERMA:" + question,
                                                 "Confirmation:CONFERMA:Inserimento effettuato"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 1);
    }

    void lockedDatabaseIsReportedAndStoresNothing()
    {
        if (TestDb::onServer())
            QSKIP("the lock of the SQLite file: on a server another desk's transaction does not "
                  "keep this one from saving");
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        fillPrivatePerson(screen);
        {
            const Connection other;
            QSqlQuery lock(other.database());
            // While this second connection holds SQLite's exclusive lock, the screen cannot write.
            // It is taken after the screen is open and filled, so that only the save meets it.
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            Ui::click(screen, "Command1");
            // The lock must be released before the count below reads the table.
            QVERIFY(lock.exec("ROLLBACK"));
        }
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("ERRORE"));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
        // What to do in Italian, then the database's own text.
        QVERIFY2(messages[0].text.startsWith("Il database è in uso da un altro programma"),
                 qPrintable(messages[0].text));
        QVERIFY2(messages[0].text.contains("riprovare"), qPrintable(messages[0].text));
        QVERIFY2(messages[0].text.endsWith("database is locked"), qPrintable(messages[0].text));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica").toInt(), 0);
        // The typed text survives the failure, so the user can try again without retyping.
        QCOMPARE(Ui::text(screen, "Text1"), QString("D'Angelo"));
    }

    // Blanks around a surname are stored as typed, although a surname of blanks alone is refused.
    void surnameKeepsItsBlanks()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoA");
        fillPrivatePerson(screen);
        Ui::setText(screen, "Text1", " Rossi ");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT cognome FROM Anagrafica").toString(), QString(" Rossi "));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the class
// is defined.
ZAMPALOG_TEST(InserimentoATest)
#include "InserimentoATest.moc"
