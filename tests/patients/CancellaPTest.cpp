/*
 * These tests drive the two screens that delete a patient: "CancellaP", searched by the animal's
 * name and its owner, and "CancellaP2", searched by code. A test sets up its WorkFolder first,
 * then adds owners and patients, opens a screen, fills its boxes and presses Command1. The outcome
 * is read in two places: the messages caught by MessageLog and the codes or row counts left in the
 * database. A deletion goes through only where the test calls answerEvery(true) before the press.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QPushButton>

using namespace Register;

namespace {

// Sets all three boxes even when a value is empty, so a row of test data fully decides what the
// screen holds. The outcome is read afterwards from the log and the database.
void byName(QWidget *screen, const QString &name, const QString &surname, const QString &firstName)
{
    Ui::setText(screen, "Text1", name);
    Ui::setText(screen, "Text2", surname);
    Ui::setText(screen, "Text3", firstName);
    Ui::click(screen, "Command1");
}

// Used where a test asks which box has the focus: QApplication::focusWidget() reports one only
// while a window of the program is active.
QWidget *exposed(const QString &name)
{
    QWidget *screen = Ui::open(name);
    // QVERIFY leaves a function with a plain return, which a function returning a pointer can't
    // have, so a window that never appears stops the whole run here.
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("not exposed");
    screen->activateWindow();
    return screen;
}

// Sorted by code, so a test can compare with a fixed list: patients added earlier are expected
// first.
QList<qint64> patientCodes()
{
    QList<qint64> codes;
    for (const QVariantMap &row : TestDb::rows("SELECT Codice_paziente FROM Animali ORDER BY 1"))
        codes << row["Codice_paziente"].toLongLong();
    return codes;
}

} // namespace

class CancellaPTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first, then runs the test once for each row. "boxes" names the
    // boxes that must start empty and enabled on that screen.
    void opensEmpty_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("by name") << "CancellaP" << QStringList{"Text1", "Text2", "Text3"};
        QTest::newRow("by code") << "CancellaP2" << QStringList{"Text1"};
    }
    void opensEmpty()
    {
        QFETCH(QString, screenName);
        QFETCH(QStringList, boxes);
        WorkFolder folder;
        QWidget *screen = Ui::open(screenName);
        QCOMPARE(screen->windowTitle(), QString("Cancella Paziente"));
        for (const QString &name : boxes)
            QVERIFY(box(screen, name)->text().isEmpty() && box(screen, name)->isEnabled());
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Elimina"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
    }

    // An empty "focus" means the row expects nothing about the focus. The three rows with a
    // missing field name the box to return to; the three failed searches don't.
    void byNameChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        // With all three boxes empty only the first one is reported: the check stops at the first
        // missing field.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << QStringList{"Error:ERRORE:Inserire Nome Paziente"}
                                 << "Text1";
        QTest::newRow("no surname")
            << "Fido"
            << ""
            << "Anna" << QStringList{"Error:ERRORE:Inserire Cognome Cliente"} << "Text2";
        // Three spaces count as a missing name, not as a name to search for.
        QTest::newRow("blank first name")
            << "Fido"
            << "Rossi"
            << "   " << QStringList{"Error:ERRORE:Inserire Nome Cliente"} << "Text3";
        // The fixtures hold Rossi Anna but no Rossi Bruno, so surname and first name must match
        // together.
        QTest::newRow("no owner") << "Fido"
                                  << "Rossi"
                                  << "Bruno"
                                  << QStringList{"Notice:Zampalog:Nessun Cliente trovato", "Beep"}
                                  << "";
        // Birba exists, but belongs to Bianchi Luca. The owner is found and the animal is not,
        // hence the message about the patient.
        QTest::newRow("not the owner's")
            << "Birba"
            << "Rossi"
            << "Anna" << QStringList{"Notice:Zampalog:Nessun Paziente trovato", "Beep"} << "";
        // The quote must stay part of the name searched for. Were the text run as SQL, the final
        // count of two patients would fail.
        QTest::newRow("quote") << "Fido'; DELETE FROM Animali; --"
                               << "Rossi"
                               << "Anna"
                               << QStringList{"Notice:Zampalog:Nessun Paziente trovato", "Beep"}
                               << "";
    }
    void byNameChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        Fixtures::patient("Birba", Fixtures::client("Bianchi", "Luca"));
        MessageLog log;
        QWidget *screen = exposed("CancellaP");
        byName(screen, name, surname, firstName);
        QCOMPARE(log.takeSummary(), messages);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), box(screen, focus));
        // Both fixtures must still be there in every row, since none of these inputs may reach a
        // deletion.
        QCOMPARE(count("Animali"), 2);
    }

    // One patient per press, the first the query returns; only the first same-named owner's.
    void byNameDeletesOneAtATime()
    {
        WorkFolder folder;
        // The surname is stored with an underscore but typed and shown with an apostrophe:
        // "d'angelo" has to find D_Angelo, and the question reads D'Angelo.
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        const qint64 twin = Fixtures::client("D_Angelo", "Maria");
        const qint64 first = Fixtures::patient("Fido", owner);
        const qint64 twinsFido = Fixtures::patient("Fido", twin);
        // Same owner, same name in another case. It must match "FIDO" too, yet outlive the first
        // press.
        const qint64 second = Fixtures::patient("fido", owner);
        const qint64 rex = Fixtures::patient("Rex", owner);
        TestDb::exec("INSERT INTO SchedaPaziente (Codice_cliente, NomePaziente, codice_paziente) "
                     "VALUES (?, 'Fido', ?)",
                     {QString::number(owner), QString::number(first)});
        MessageLog log;
        log.answerEvery(true);
        QWidget *screen = Ui::open("CancellaP");
        byName(screen, "FIDO", "d'angelo", "maria");
        // The question shows the names as registered, not as typed, so the user sees which record
        // is about to go.
        QCOMPARE(
            log.takeSummary(),
            (QStringList{"Confirmation:CONFERMA:Cancellare il paziente Fido di D'Angelo Maria?",
                         "Confirmation:CONFERMA:Delete effettuata"}));
        QCOMPARE(patientCodes(), (QList<qint64>{twinsFido, second, rex}));
        // The boxes keep their text after a deletion, which lets the next press repeat the same
        // search.
        QCOMPARE(Ui::text(screen, "Text2"), QString("d'angelo"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("FIDO"));
        // The clinical card of the deleted animal stays: only the row in Animali goes.
        QCOMPARE(count("SchedaPaziente"), 1);

        Ui::click(screen, "Command1");
        QCOMPARE(
            log.takeSummary(),
            (QStringList{"Confirmation:CONFERMA:Cancellare il paziente fido di D'Angelo Maria?",
                         "Confirmation:CONFERMA:Delete effettuata"}));
        QCOMPARE(patientCodes(), (QList<qint64>{twinsFido, rex}));

        // The twin's Fido is still there, but the search stops at the first owner of that name,
        // who now has only Rex.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Notice:Zampalog:Nessun Paziente trovato", "Beep"}));
        QCOMPARE(patientCodes(), (QList<qint64>{twinsFido, rex}));
    }

    // "@" stands for Rex's code, known only once the fixtures are in the database; the test puts
    // it into both the typed text and the expected messages.
    void byCodeChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        const QStringList notFound{"Notice:Zampalog:Nessun Paziente trovato"};
        const QStringList done{"Confirmation:CONFERMA:Cancellare il paziente Rex (codice @)?",
                               "Confirmation:CONFERMA:Delete effettuata"};
        QTest::newRow("empty") << "" << QStringList{"Error:ERRORE:Inserire Codice Paziente"}
                               << false;
        QTest::newRow("blanks") << "  " << QStringList{"Error:ERRORE:Inserire Codice Paziente"}
                                << false;
        QTest::newRow("the code") << "@" << done << true;
        QTest::newRow("with blanks") << " @ " << done << true;
        // The whole text must be a number. Reading just the leading digits would delete Rex.
        QTest::newRow("letters after the digits") << "@abc" << notFound << false;
        // Equal in value to the code, but still refused: only whole digits are a code.
        QTest::newRow("decimal") << "@.0" << notFound << false;
        QTest::newRow("words") << "Fido" << notFound << false;
        QTest::newRow("another code") << "999" << notFound << false;
        QTest::newRow("negative") << "-1" << notFound << false;
        // The largest signed 64-bit number is 9223372036854775807; a longer one must find nothing
        // rather than wrap round to some other code.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << notFound << false;
        // Pasted into a query this condition would match every patient; as a code it matches none.
        QTest::newRow("statement") << "1 OR 1=1" << notFound << false;
    }
    void byCodeChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        WorkFolder folder;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 keep = Fixtures::patient("Fido", owner);
        const qint64 code = Fixtures::patient("Rex", owner);
        MessageLog log;
        log.answerEvery(true);
        QWidget *screen = exposed("CancellaP2");
        Ui::setText(screen, "Text1", QString(typed).replace("@", QString::number(code)));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), messages.replaceInStrings("@", QString::number(code)));
        // Fido must survive in every row, so a deletion that takes more than the typed code fails
        // here as well.
        QCOMPARE(patientCodes(), deleted ? QList<qint64>({keep}) : QList<qint64>({keep, code}));
        // Only a missing code sends the user back to the box; for an unknown code no focus is
        // expected.
        if (messages.first().startsWith("Error"))
            QCOMPARE(QApplication::focusWidget(), box(screen, "Text1"));
    }

    // A deletion asks first, naming the patient; "No", the default, deletes nothing.
    void noKeepsThePatient_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("question");
        QTest::newRow("by name") << "CancellaP"
                                 << "Cancellare il paziente Rex di Rossi Anna?";
        QTest::newRow("by code") << "CancellaP2"
                                 << "Cancellare il paziente Rex (codice @)?";
    }
    // answerEvery is left out on purpose of the test, so the question gets the default answer. The
    // log must then hold the question alone, with no "Delete effettuata" after it.
    void noKeepsThePatient()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, question);
        WorkFolder folder;
        const qint64 code = Fixtures::patient("Rex", Fixtures::client("Rossi", "Anna"));
        MessageLog log;
        QWidget *screen = exposed(screenName);
        if (screenName == "CancellaP2") {
            Ui::setText(screen, "Text1", QString::number(code));
            Ui::click(screen, "Command1");
        } else {
            byName(screen, "Rex", "Rossi", "Anna");
        }
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:" +
                                                question.replace("@", QString::number(code))});
        QCOMPARE(patientCodes(), QList<qint64>{code});
    }

    // The second press searches for a code that has just been deleted. It must report nothing
    // found without asking again, so three messages are expected and not four.
    void byCodeTwice()
    {
        WorkFolder folder;
        const qint64 code = Fixtures::patient("Rex", Fixtures::client("Rossi", "Anna"));
        MessageLog log;
        log.answerEvery(true);
        QWidget *screen = Ui::open("CancellaP2");
        Ui::setText(screen, "Text1", QString::number(code));
        Ui::click(screen, "Command1");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{QStringLiteral("Confirmation:CONFERMA:Cancellare il paziente Rex "
                                             "(codice %1)?")
                                  .arg(code),
                              "Confirmation:CONFERMA:Delete effettuata",
                              "Notice:Zampalog:Nessun Paziente trovato"}));
        QCOMPARE(Ui::text(screen, "Text1"), QString::number(code));
    }
};

// The .moc file included next carries the meta-object code that Q_OBJECT needs when its class is
// declared in a .cpp file.
ZAMPALOG_TEST(CancellaPTest)
#include "CancellaPTest.moc"
