/*
 * Drives the recalls' screens as a user would, finding boxes and buttons by object name, and
 * checks what comes out: the messages shown, the rows of Richiami, the printed PDF pages, the SMS
 * file and the stored mail settings. A test first makes its WorkFolder, then the fixed day and the
 * message log where it needs them, seeds owners and recalls, and only then opens a screen, so that
 * the screen finds the data on opening. The tests name owners, animals and recalls by the codes
 * that a new database hands out, so the order of the inserts is part of the expected results.
 */
#include "core/Mail.h"
#include "core/Settings.h"
#include "core/stores/Recalls.h"
#include "support/Fixtures.h"
#include "support/PrintedPdf.h"
#include "support/TestMain.h"

#include "shell/Screens.h"
#include "ui/ResultList.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

// Takes effect only in tests that hold a FixedDay made from it. The expected dates are counted
// from here, for example 14/12/26 plus one month is 14/01/27.
const QDate Today(2026, 12, 14);

// Both the entry screen and the due list name their list ListView1, so the helpers below serve
// either. The callers use the result unchecked: the screen must have such a list.
ResultList *listOf(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView1");
}

// Makes the row current without a mouse click; the buttons that act on one recall take it from
// there. Rows count from 0 in the order shown.
void select(QWidget *screen, int row)
{
    ResultList *list = listOf(screen);
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Keeps the order of the box, so a comparison with it checks the order of the entries too.
QStringList entries(QWidget *screen, const QString &combo)
{
    QStringList found;
    const auto *box = screen->findChild<QComboBox *>(combo);
    for (int i = 0; i < box->count(); ++i)
        found << box->itemText(i);
    return found;
}

// Reads the cells as they stand now, top to bottom, so it is called again after each action.
// Column numbers belong to one screen: the due day is column 2 in Richiami but column 6 in
// RichiamiScadenza.
QStringList column(QWidget *screen, int column)
{
    QStringList found;
    for (int row = 0; row < listOf(screen)->count(); ++row)
        found << listOf(screen)->text(row, column);
    return found;
}

// D'Amico Anna with Birba and Rex, Verdi Ugo with Fido and no e-mail.
void seedOwners()
{
    // The surname is given with an underscore, yet the list, the letters and the SMS file show
    // D'Amico, and the search finds it typed with an apostrophe.
    const qint64 amico = Fixtures::client("D_Amico", "Anna",
                                          {{"e_mail", "anna@esempio.it"},
                                           {"tel_cellulare", "333 1"},
                                           {"indirizzo", "Via Po 3"},
                                           {"cap", "00100"},
                                           {"citta", "Roma"},
                                           {"provincia", "RM"}});
    // The order fixes the codes used as literals below: owner 1 has Birba (1) and Rex (2), owner 2
    // has Fido (3). Rex and Fido are given no species and appear as "Cane".
    Fixtures::patient("Birba", amico, "Gatto");
    Fixtures::patient("Rex", amico);
    // His one number is a landline, which is what keeps him out of the SMS file.
    const qint64 verdi = Fixtures::client("Verdi", "Ugo", {{"tel_abitazione", "06 2"}});
    Fixtures::patient("Fido", verdi);
}

// Writes through the store, past the checks and the look-up of the entry screen. Only a "Vaccino"
// gets a description, which is why the letters are expected to show "Polivalente" for Birba and
// nothing between kind and day for Rex. A QVERIFY that fails here leaves this helper only: the
// test is marked failed but runs on.
void addRecall(qint64 patient, qint64 owner, const QString &kind, const QString &due)
{
    const Connection db;
    Recall recall;
    recall.patientCode = patient;
    recall.ownerCode = owner;
    recall.kind = kind;
    recall.description = kind == "Vaccino" ? "Polivalente" : "";
    recall.due = due;
    QVERIFY(Recalls::insert(db, recall) > 0);
}

// The recalls' screen with Ugo Verdi found.
QWidget *withVerdiFound()
{
    // Needs seedOwners() first. Fido is Verdi's only animal, so callers go on to the dates or the
    // list without choosing in Combo1.
    QWidget *screen = Ui::open("Richiami");
    Ui::setText(screen, "Text1", "Verdi");
    Ui::setText(screen, "Text2", "Ugo");
    Ui::click(screen, "Command3");
    return screen;
}

} // namespace

// The recalls' screens: entry with the owner's look-up, the due list and the notices.
class RichiamiTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test and each data row, also when a check failed and returned
    // early, so no window is left for the next one.
    void cleanup() { Ui::closeAll(); }

    // Each row fills either the button or the typed day; an empty button means the day is typed.
    void enteredForAnAnimalOfTheOwner_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Counted from 14/12/26, even one month crosses into the next year.
        QTest::newRow("tra 1 mese") << "Command4" << QString() << "14/01/27";
        QTest::newRow("tra 6 mesi") << "Command5" << QString() << "14/06/27";
        QTest::newRow("tra 1 anno") << "Command6" << QString() << "14/12/27";
        // A day typed without zeros and with a four-digit year is stored in the two-digit form:
        // 3/2/2027 becomes 03/02/27.
        QTest::newRow("typed, long year") << QString() << "3/2/2027"
                                          << "03/02/27";
    }
    void enteredForAnAnimalOfTheOwner()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        QWidget *screen = Ui::open("Richiami");
        QCOMPARE(screen->windowTitle(), QString("Richiami"));
        QCOMPARE(entries(screen, "Combo2"),
                 (QStringList{"Vaccino", "Controllo", "Antiparassitario", "Altro"}));

        // Without the owner nothing is stored.
        Ui::click(screen, "Command1");
        // Taking the summary also empties the log, so the next comparison sees only the messages
        // that came after this one.
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:Ricercare il Cliente", "Beep"}));

        // Typed in other cases than the stored name: the search must ignore case in both boxes.
        Ui::setText(screen, "Text1", "d'amico");
        Ui::setText(screen, "Text2", "ANNA");
        Ui::click(screen, "Command3");
        // Text3 receives the code of the owner found; D'Amico was inserted first, hence 1.
        QCOMPARE(Ui::text(screen, "Text3"), QString("1"));
        QCOMPARE(entries(screen, "Combo1"), (QStringList{"Birba (Gatto)", "Rex (Cane)"}));
        Ui::choose(screen, "Combo1", "Rex (Cane)");
        Ui::choose(screen, "Combo2", "Controllo");
        // The buttons write the day into Text4 themselves, so both branches leave the same box
        // filled for the saving.
        if (!button.isEmpty())
            Ui::click(screen, button);
        else
            Ui::setText(screen, "Text4", typed);
        Ui::setText(screen, "Text5", "Dopo l'intervento");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        // Without a stored row, value(0) gives an empty map, and the comparisons below fail
        // instead of reading past the end.
        const QVariantMap row = TestDb::rows("SELECT * FROM Richiami").value(0);
        QCOMPARE(row["Codice_paziente"].toLongLong(), 2);
        QCOMPARE(row["Codice_cliente"].toLongLong(), 1);
        QCOMPARE(row["tipo_richiamo"].toString(), QString("Controllo"));
        QCOMPARE(row["descrizione"].toString(), QString("Dopo l'intervento"));
        QCOMPARE(row["data_scadenza"].toString(), stored);
        // The state is not entered on the screen: a new recall starts as still to be notified.
        QCOMPARE(row["stato_richiamo"].toString(), QString("da avvisare"));
        // The animal's recalls are listed at once.
        QCOMPARE(column(screen, 2), QStringList{stored});
    }

    // 31/02/27 has the right form but is no day of the calendar, so a check of the form alone
    // would let it through. Nothing may be stored after the refusal.
    void wrongDayIsRefused()
    {
        WorkFolder folder;
        MessageLog log;
        seedOwners();
        QWidget *screen = withVerdiFound();
        Ui::setText(screen, "Text4", "31/02/27");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Error:ERRORE:Data di Scadenza non valida: scriverla come gg/mm/aa",
                              "Beep"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami").toInt(), 0);
    }

    // The next recall is counted from the due day of the one done, not from today: 20/12/26 gives
    // 20/12/27, while today would give 14/12/27.
    void doneSchedulesNextYear()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        addRecall(3, 2, "Vaccino", "20/12/26");
        QWidget *screen = withVerdiFound();
        QCOMPARE(column(screen, 2), QStringList{"20/12/26"});
        select(screen, 0);
        // Answers "Sì" to the next question only; a question with no answer set is taken as "No".
        log.answer(true);
        Ui::click(screen, "Command7");
        QCOMPARE(
            log.takeSummary(),
            (QStringList{"Confirmation:CONFERMA:Segnare come eseguito il richiamo Vaccino "
                         "Polivalente del 20/12/26 di Fido (Cane) e programmare il successivo?",
                         "Confirmation:CONFERMA:Aggiornamento effettuato: programmato il "
                         "richiamo successivo"}));
        // The recall done stays in the list with its new state, and the next one is a second row
        // with the same description.
        QCOMPARE(column(screen, 2), (QStringList{"20/12/26", "20/12/27"}));
        QCOMPARE(column(screen, 3), (QStringList{"eseguito", "da avvisare"}));
        QCOMPARE(column(screen, 1), (QStringList{"Polivalente", "Polivalente"}));
    }

    // "Eseguito" and "Annulla Richiamo" ask first, naming the recall; "No", the default,
    // changes nothing.
    void doneAndCancelAskFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("done") << "Command7"
                              << "Segnare come eseguito il richiamo Vaccino Polivalente del "
                                 "20/12/26 di Fido (Cane) e programmare il successivo?";
        QTest::newRow("cancel") << "Command8"
                                << "Annullare il richiamo Vaccino Polivalente del 20/12/26 di "
                                   "Fido (Cane)?";
    }
    void doneAndCancelAskFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        addRecall(3, 2, "Vaccino", "20/12/26");
        QWidget *screen = withVerdiFound();
        // Kept from before the click, to compare with the list after "No" and again after "Sì".
        const QStringList states = column(screen, 3);
        select(screen, 0);
        Ui::click(screen, button);
        // One message only: after "No" no outcome follows the question.
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:" + question});
        QCOMPARE(column(screen, 3), states);
        // Marking as done would also have added the next recall, so the count must still be 1.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami").toInt(), 1);

        // The row is not selected again: the choice made before the "No" must still hold.
        log.answer(true);
        Ui::click(screen, button);
        // The question and then its outcome.
        QCOMPARE(log.take().size(), 2);
        QVERIFY(column(screen, 3) != states);
    }

    void dueListGroupsAndFilters()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        // Against the opening range, which ends on 14/01/27, the first three recalls are in and
        // 20/02/27 is out. 01/12/26 is already past but stays in, as the first day is left empty.
        addRecall(3, 2, "Vaccino", "01/12/26");
        addRecall(1, 1, "Vaccino", "10/01/27");
        addRecall(2, 1, "Controllo", "20/12/26");
        addRecall(2, 1, "Controllo", "20/02/27");
        QWidget *screen = Ui::open("RichiamiScadenza");
        QCOMPARE(screen->windowTitle(), QString("Richiami in Scadenza"));
        QCOMPARE(Ui::text(screen, "Text1"), QString());
        QCOMPARE(Ui::text(screen, "Text2"), QString("14/01/27"));
        // The rows are grouped by owner: D'Amico comes first although Verdi's recall is the
        // oldest. Name and phone are shown on the first row of a group only, and within it the
        // rows go by due day, so Rex (20/12/26) stands before Birba (10/01/27).
        QCOMPARE(column(screen, 0), (QStringList{"D'Amico Anna", "", "Verdi Ugo"}));
        QCOMPARE(column(screen, 1), (QStringList{"333 1", "", "06 2"}));
        QCOMPARE(column(screen, 3), (QStringList{"Rex", "Birba", "Fido"}));

        Ui::choose(screen, "Combo1", "Controllo");
        // An empty last day lifts the upper limit, which brings in 20/02/27; the kind chosen in
        // Combo1 leaves the two vaccinations out.
        Ui::setText(screen, "Text2", "");
        Ui::click(screen, "Command1");
        QCOMPARE(column(screen, 6), (QStringList{"20/12/26", "20/02/27"}));

        // A first day later than every recall: an empty result is a notice to the user, not an
        // error.
        Ui::setText(screen, "Text1", "1/1/30");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Richiamo trovato"});
        Ui::setText(screen, "Text1", "primo");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Data non valida: scriverla come gg/mm/aa"});
    }

    // The due list at its opening reaches a month ahead: a recall set "tra 1 mese" is in it.
    void aRecallInAMonthIsInTheDueList()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        QWidget *screen = withVerdiFound();
        Ui::click(screen, "Command4");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QString due = Ui::text(screen, "Text4");
        QCOMPARE(due, QString("14/01/27"));
        QWidget *list = Ui::open("RichiamiScadenza");
        // The recall falls exactly on the last day of the opening range, so this holds only while
        // that day counts as included.
        QCOMPARE(column(list, 6), QStringList{due});
    }

    void lettersOnePagePerOwner()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        addRecall(3, 2, "Vaccino", "01/12/26");
        addRecall(1, 1, "Vaccino", "10/01/27");
        addRecall(2, 1, "Controllo", "20/12/26");
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command3");
        // One question for the run's files, naming their folder, then the summary.
        const QStringList pages = printedPdfFiles();
        // Three recalls but two owners, hence two files. They are read in the order of the list:
        // D'Amico's letter first, then Verdi's.
        QCOMPARE(pages.size(), 2);
        QCOMPARE(
            log.takeSummary(),
            (QStringList{QStringLiteral("Notice:Zampalog:Le pagine non sono andate a una "
                                        "stampante: sono state salvate in 2 file PDF nella "
                                        "cartella \"%1\".\nAprire la cartella ora?")
                             .arg(QDir::toNativeSeparators(QFileInfo(pages[0]).absolutePath())),
                         "Notice:Zampalog:Lettere stampate: 2 di 2"}));
        // The "-layout" option keeps the cells of a table row on one line of text, which the
        // patterns with " +" between the cells rely on.
        const QString first = pdfText(pages[0], {"-layout"});
        const QString second = pdfText(pages[1], {"-layout"});
        QVERIFY2(first.contains("Gentile D'Amico Anna,"), qPrintable(first));
        QVERIFY(first.contains("Via Po 3"));
        QVERIFY(first.contains("00100 Roma (RM)"));
        QVERIFY(first.contains("Data: 14/12/2026"));
        QVERIFY(first.contains(QRegularExpression("Rex +Controllo +20/12/26")));
        QVERIFY(first.contains(QRegularExpression("Birba +Vaccino +Polivalente +10/01/27")));
        // An owner's letter must not carry another owner's animals.
        QVERIFY(!first.contains("Fido"));
        QVERIFY2(second.contains("Gentile Verdi Ugo,"), qPrintable(second));
        QVERIFY(second.contains(QRegularExpression("Fido +Vaccino +Polivalente +01/12/26")));
        // Each letter counts as a notice.
        QCOMPARE(column(screen, 7), (QStringList{"avvisato", "avvisato", "avvisato"}));
        // Column 9 holds the day of the last notice and the way it went; here all three rows got
        // theirs from the same run.
        QCOMPARE(column(screen, 9), QStringList(3, "14/12/26 (lettera)"));
    }

    void smsFileAndCallList()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        // Takes away Verdi's only number. With the landline left he would be reported as an owner
        // to call, not as one without a phone.
        TestDb::exec("UPDATE Anagrafica SET tel_abitazione = NULL WHERE cognome = 'Verdi'");
        addRecall(3, 2, "Vaccino", "01/12/26");
        addRecall(1, 1, "Vaccino", "10/01/27");
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command6");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.endsWith("Clienti: 1\nSenza telefono:\n- Verdi Ugo"),
                 qPrintable(messages[0].text));
        // The path is relative to the current directory of the process. The file name has a
        // variable part, so the file is found by its pattern.
        const QStringList files = QDir("stampe").entryList({"richiami_sms_*.csv"});
        QCOMPARE(files.size(), 1);
        // Names and phone numbers: the file, and the folder made for it, are the user's alone.
        QCOMPARE(QFile::permissions(QDir("stampe").filePath(files[0])) & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Qt's permission flags are hexadecimal digits: 0x0777 keeps the bits of user, group and
        // others and drops the separate owner bits (0x7000). Any right of group or others would
        // therefore show up here. A folder also needs the execute bit, or its user could not enter
        // it.
        QCOMPARE(QFile::permissions("stampe") & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QFile csv(QDir("stampe").filePath(files[0]));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY2(text.startsWith("cliente,telefono,testo\r\nD'Amico Anna,333 1,"),
                 qPrintable(text));
        QVERIFY(text.contains("per Birba Vaccino in scadenza il 10/01/27"));
        // Only the owner written to the file is marked; Verdi's recall stays without a notice.
        QCOMPARE(column(screen, 9), (QStringList{"14/12/26 (SMS)", ""}));

        // The call list is printed after the SMS file and still holds Birba's recall: a notice by
        // SMS does not take it off the list.
        Ui::click(screen, "Command4");
        QCOMPARE(log.take().size(), 1);
        const QString list = pdfText(printedPdfFiles().value(0), {"-layout"});
        QVERIFY2(list.contains("Lista Chiamate Richiami del 14/12/2026"), qPrintable(list));
        QVERIFY(list.contains(QRegularExpression("D'Amico Anna +333 1 +Birba +Vaccino +10/01/27")));
    }

    // A list of every state shows recalls done and cancelled: no notice turns them back into
    // "avvisato", whichever way it goes.
    void noticesLeaveClosedRecalls_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("last");
        QTest::newRow("letters") << "Command3"
                                 << "Notice:Zampalog:Lettere stampate: 1 di 1";
        // The empty text skips the comparison of the last message; the states and counts are
        // checked for this way too.
        QTest::newRow("SMS") << "Command6"
                             << "";
        QTest::newRow("call") << "Command7"
                              << "Confirmation:CONFERMA:Aggiornamento effettuato";
    }
    void noticesLeaveClosedRecalls()
    {
        QFETCH(QString, button);
        QFETCH(QString, last);
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        // The recalls get codes 1, 2 and 3 in this order, and the updates below close 1 and 3 by
        // code.
        addRecall(1, 1, "Vaccino", "10/12/26");
        addRecall(2, 1, "Controllo", "20/12/26");
        addRecall(3, 2, "Vaccino", "01/12/26");
        // Set by SQL, since "Eseguito" on the screen would also add the next recall and so a
        // fourth row.
        TestDb::exec("UPDATE Richiami SET stato_richiamo = 'eseguito' WHERE Codice_richiamo = 1");
        TestDb::exec("UPDATE Richiami SET stato_richiamo = 'annullato' WHERE Codice_richiamo = 3");
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::choose(screen, "Combo2", "Tutti");
        Ui::click(screen, "Command1");
        QCOMPARE(column(screen, 7), (QStringList{"eseguito", "da avvisare", "annullato"}));
        // Row 1 is the open recall. The call needs a chosen row, while letters and SMS go through
        // the whole list. That is also why one letter is expected: Verdi's only recall is
        // cancelled, so he gets none.
        select(screen, 1);
        Ui::click(screen, button);
        const QList<Message> shown = log.take();
        QVERIFY(!shown.isEmpty());
        if (!last.isEmpty())
            QCOMPARE(summary(shown.last()), last);
        QCOMPARE(column(screen, 7), (QStringList{"eseguito", "avvisato", "annullato"}));
        // The number of notices goes up for the open recall alone.
        QCOMPARE(column(screen, 8), (QStringList{"0", "1", "0"}));

        // A closed recall chosen for a call is refused, and nothing changes.
        select(screen, 0);
        // The row is chosen again because the list has changed since. The refusal comes in place
        // of an update, so the counts below must be those from before.
        Ui::click(screen, "Command7");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Il Richiamo scelto è eseguito: non "
                                                "va avvisato"});
        QCOMPARE(column(screen, 8), (QStringList{"0", "1", "0"}));
    }

    // A letter lists 18 recalls and the count of the others: it marks those 18 only.
    void aLetterMarksWhatItLists()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        // Pads the day to two digits, so i = 1 gives 01/12/26 and i = 20 gives 20/12/26. Codes and
        // due days rise together, which lets the check at the end tell by code which recalls were
        // listed.
        for (int i = 1; i <= 20; ++i)
            addRecall(1, 1, "Controllo", QString("%1/12/26").arg(i, 2, 10, QChar('0')));
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command3");
        QCOMPARE(log.take().size(), 2);
        QVERIFY(
            pdfText(printedPdfFiles().value(0), {"-layout"}).contains("... e altri 2 richiami"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami WHERE stato_richiamo = 'avvisato'")
                     .toInt(),
                 18);
        // Codes 1 to 18 were printed and marked, so the lowest one still open must be 19. The
        // count alone would not show that the right 18 were marked.
        QCOMPARE(TestDb::scalar("SELECT MIN(Codice_richiamo) FROM Richiami WHERE stato_richiamo = "
                                "'da avvisare'")
                     .toInt(),
                 19);
    }

    // Only mobile numbers go into the SMS file; an owner with a landline is to be called.
    void smsFileTakesMobiles()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        addRecall(3, 2, "Vaccino", "01/12/26");
        addRecall(1, 1, "Vaccino", "10/01/27");
        // The practice's name opens the SMS text; it is set here because the whole file is
        // compared below.
        TestDb::exec("INSERT INTO DatiStudio (chiave, valore) VALUES ('cognome', 'Clinica "
                     "Zampa')");
        QWidget *screen = Ui::open("RichiamiScadenza");
        Ui::click(screen, "Command6");
        const QList<Message> messages = log.take();
        QCOMPARE(messages.size(), 1);
        // Same file, other reason than for an owner without any phone: Verdi has a landline, so he
        // is sent on to the call list.
        QVERIFY2(messages[0].text.endsWith(
                     "Clienti: 1\nSenza cellulare (da chiamare, Lista Chiamate):\n- Verdi Ugo"),
                 qPrintable(messages[0].text));
        QFile csv(
            QDir("stampe").filePath(QDir("stampe").entryList({"richiami_sms_*.csv"}).value(0)));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        // One line per owner after the header, each ended by CR and LF as usual in CSV. No field
        // holds a comma, so none is quoted.
        QCOMPARE(text, QString("cliente,telefono,testo\r\nD'Amico Anna,333 1,Clinica Zampa: per "
                               "Birba Vaccino in scadenza il 10/01/27. Ci chiami per "
                               "l'appuntamento.\r\n"));
        // The landline's owner is not marked: the call is still to be made.
        QCOMPARE(column(screen, 9), (QStringList{"14/12/26 (SMS)", ""}));
    }

    // A company keeps its name in the surname alone: found with the first name left empty.
    void aCompanyIsFound()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        const qint64 company = Fixtures::client("Allevamento Zampa S.r.l.", "");
        Fixtures::patient("Tobia", company);
        QWidget *screen = Ui::open("Richiami");
        Ui::setText(screen, "Text1", "allevamento zampa s.r.l.");
        Ui::click(screen, "Command3");
        // Compared with the code the fixture returned, as seedOwners() is not used here.
        QCOMPARE(Ui::text(screen, "Text3"), QString::number(company));
        QCOMPARE(entries(screen, "Combo1"), QStringList{"Tobia (Cane)"});
        // A person's name alone still asks for the first name.
        Ui::setText(screen, "Text1", "Verdi");
        // No Verdi is stored in this test: with no company of that name to find, the search asks
        // for the first name.
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:Inserire Nome Cliente", "Beep"}));
    }

    // A description longer than a recall keeps is refused, never cut.
    void tooLongADescriptionIsRefused_data()
    {
        // 255 is the last length accepted and 256 the first refused; 100000 stands for a text far
        // beyond the limit.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("saved");
        QTest::newRow("255") << 255 << true;
        QTest::newRow("256") << 256 << false;
        QTest::newRow("100000") << 100000 << false;
    }
    void tooLongADescriptionIsRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, saved);
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        QWidget *screen = withVerdiFound();
        Ui::setText(screen, "Text4", "20/12/26");
        // "è" is one character but two bytes in UTF-8. 255 of them make 510 bytes and must still
        // be accepted, so the limit counts characters.
        Ui::setText(screen, "Text5", QString(length, QChar(u'è')));
        Ui::click(screen, "Command1");
        const QStringList expected =
            saved ? QStringList{"Confirmation:CONFERMA:Inserimento effettuato"}
                  : QStringList{"Error:ERRORE:Descrizione troppo lunga: al massimo 255 caratteri",
                                "Beep"};
        QCOMPARE(log.takeSummary(), expected);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami").toInt(), saved ? 1 : 0);
        // The message alone would not show a shortened text; the length read back does.
        if (saved)
            QCOMPARE(TestDb::scalar("SELECT descrizione FROM Richiami").toString().size(),
                     qsizetype(length));
    }

    // "Eseguito" on a recall done already says so and writes no second next one.
    void doneAgainIsRefused()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        seedOwners();
        addRecall(3, 2, "Vaccino", "20/12/26");
        QWidget *screen = withVerdiFound();
        select(screen, 0);
        log.answer(true);
        Ui::click(screen, "Command7");
        QCOMPARE(log.take().size(), 2);
        // The first click changed the list, so the row is chosen again. Row 0 is still the recall
        // done, 20/12/26, with its successor of 20/12/27 below it.
        select(screen, 0);
        Ui::click(screen, "Command7");
        // The refusal comes without the usual question. The two rows counted next are the recall
        // done and the one successor written by the first click.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Il Richiamo scelto è già eseguito"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Richiami").toInt(), 2);
    }

    // The password goes to the owner-only file and never back on the screen.
    void mailSettings()
    {
        WorkFolder folder;
        MessageLog log;
        // Must come before the screen opens, so that it reads and writes the file in the work
        // folder.
        Settings::useFile(folder.filePath("impostazioni.ini"));
        // Undoes the change of file on every way out, also when a failed check returns early.
        // Declared after the folder, it runs before the folder goes.
        const auto usersFile = qScopeGuard([] { Settings::useFile(QString()); });
        QWidget *screen = Ui::open("PostaRichiami");
        // Nothing is saved yet, so these are the defaults: a port and a message text with its
        // placeholder.
        QCOMPARE(Ui::text(screen, "Text2"), QString("587"));
        QVERIFY(Ui::text(screen, "Text7").contains("{animale}"));
        Ui::setText(screen, "Text1", "posta.studio.it");
        Ui::setText(screen, "Text2", "465");
        Ui::choose(screen, "Combo1", "SSL");
        Ui::setText(screen, "Text3", "studio");
        Ui::setText(screen, "Text4", "Segreta-è1");
        Ui::setText(screen, "Text5", "studio@studio.it");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        // The box is emptied by the saving itself, not only when the screen is opened again.
        QCOMPARE(Ui::text(screen, "Text4"), QString());
        // Read back through the store rather than from the boxes, so it shows what was really
        // written, the accented letter of the password included.
        MailSettings stored = Mail::load();
        QCOMPARE(stored.server, QString("posta.studio.it"));
        QCOMPARE(stored.port, 465);
        QVERIFY(stored.security == MailSettings::Security::Ssl);
        QCOMPARE(stored.password, QString("Segreta-è1"));
        // Nobody but its owner may read it.
        QCOMPARE(QFile::permissions(folder.filePath("impostazioni.ini")) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        screen->close();
        // A window deleted on closing goes through deleteLater(), which waits for the event loop.
        // Delivering that event here makes the next open build a new screen from the stored
        // settings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Reopened: the password is not shown, and saving with the box empty keeps it.
        screen = Ui::open("PostaRichiami");
        QCOMPARE(Ui::text(screen, "Text4"), QString());
        // Looks through all the line edits, not just Text4, in case the password turns up in
        // another box.
        for (const QLineEdit *box : screen->findChildren<QLineEdit *>())
            QVERIFY(!box->text().contains("Segreta"));
        Ui::setText(screen, "Text2", "porta");
        Ui::click(screen, "Command1");
        // 27 characters are just the start of the message, up to "Porta non vali"; the rest of its
        // wording is left free.
        QCOMPARE(log.takeSummary().value(0).left(27), QString("Error:ERRORE:Porta non vali"));
        Ui::setText(screen, "Text2", "587");
        Ui::click(screen, "Command1");
        log.clear();
        // The port has changed from 465 to 587 while the password is the old one: an empty box
        // means "unchanged", not "no password".
        stored = Mail::load();
        QCOMPARE(stored.port, 587);
        QCOMPARE(stored.password, QString("Segreta-è1"));
    }

    void inTheAgendaMenu()
    {
        WorkFolder folder;
        QWidget *main = Ui::open("Inizio");
        // The actions are found by name and triggered as a choice from the menu would do. For the
        // mail settings the test stops there; the other two screens are also looked up among the
        // open ones below.
        for (const char *name : {"mnuRichiami", "mnuRichiamiScadenza", "mnuPostaRichiami"}) {
            auto *command = main->findChild<QAction *>(name);
            QVERIFY(command);
            QVERIFY(command->isEnabled());
            command->trigger();
        }
        QVERIFY(Screens::find("Richiami"));
        QVERIFY(Screens::find("RichiamiScadenza"));
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the code that moc makes for it has to be
// included here, after the class is complete.
ZAMPALOG_TEST(RichiamiTest)
#include "RichiamiTest.moc"
