/*
 * Drives the Legginota screen as a user would: a day goes into Text1 or Check1 is ticked, Command1
 * is clicked, and the outcome is read back from ListView1 and the message log. The tests set up a
 * WorkFolder first, and those that need notes add them before the click, because the list is
 * filled by the search and not on opening. Row order matters throughout, as the newest note is
 * expected on top. The last test takes the longer way, from the calendar through the entry screen
 * to the list.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "ui/ResultList.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace {

// Leaves the note's code to the table, so codes follow the order of the calls: in a new WorkFolder
// the fourth note gets code 4. The day is stored as text exactly as passed, which lets a test
// store a note with an empty day.
void note(const QString &type, const QString &day, const QString &text)
{
    TestDb::exec("INSERT INTO Agendanote (Tipo_nota, data_nota, Testo_nota) VALUES (?, ?, ?)",
                 {type, day, text});
}

ResultList *noteList(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView1");
}

// Reads column 3, the note's text, from the top row down, so comparing the result checks the order
// of the rows as well as which notes were found.
QStringList texts(QWidget *screen)
{
    QStringList shown;
    for (int row = 0; row < noteList(screen)->count(); ++row)
        shown << noteList(screen)->text(row, 3);
    return shown;
}

void listAll(QWidget *screen, bool all)
{
    screen->findChild<QCheckBox *>("Check1")->setChecked(all);
}

} // namespace

class LegginotaTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnToday()
    {
        WorkFolder folder;
        // Pins the current day, so that the date expected in Text1 does not depend on when the
        // test runs.
        FixedDay day(QDate(2026, 4, 17));
        QWidget *screen = Ui::open("Legginota");
        QCOMPARE(screen->windowTitle(), QString("Elenco Note in Agenda alla Data"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("17/04/26"));
        auto *all = screen->findChild<QCheckBox *>("Check1");
        QCOMPARE(all->text(), QString("Tutte le note in archivio"));
        QVERIFY(!all->isChecked());
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Lista Note"));
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Esci"));
        QStringList headings;
        // findChildren follows the object tree, so the comparison below fixes the order of the
        // group boxes along with their titles.
        for (const QGroupBox *box : screen->findChildren<QGroupBox *>())
            headings << box->title();
        QCOMPARE(headings, (QStringList{"Criterio di Selezione per Lista Note", "Lista Note"}));

        ResultList *list = noteList(screen);
        QCOMPARE(list->count(), 0);
        const QList<std::pair<QString, int>> columns = {{"Codice Nota", 1500},
                                                        {"Tipo Nota", 1400},
                                                        {"Data Inserimento nota", 1900},
                                                        {"Nota", 4100}};
        QCOMPARE(list->model()->columnCount(), 4);
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
            // As wide as given, or wider when the heading needs it: "Data Inserimento nota"
            // shows whole.
            const int given = ResultList::twipsToPixels(columns[i].second, list);
            const int heading = list->header()->fontMetrics().horizontalAdvance(columns[i].first);
            // The 8 pixels leave room around the heading. With a given width of 100, a heading of
            // 80 fits (80 < 92) and the section must be exactly 100; a heading of 95 does not, and
            // the section then has to be wider than 95.
            if (heading < given - 8)
                QCOMPARE(list->header()->sectionSize(i), given);
            else
                QVERIFY(list->header()->sectionSize(i) > heading);
        }
    }

    void listsTheNotesOfTheDayLastFirst()
    {
        WorkFolder folder;
        // The notes of 3 April are stored first, third and fourth with another day in between, so
        // the expected C, B, A has codes 4, 3, 1: descending and filtered by day.
        note("Vaccino", "03/04/26", "A");
        note("Altro", "04/04/26", "other day");
        note("Appuntamento", "03/04/26", "B");
        note("Altro", "03/04/26", "C");
        MessageLog log;
        QWidget *screen = Ui::open("Legginota");
        Ui::setText(screen, "Text1", "03/04/26");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(texts(screen), (QStringList{"C", "B", "A"}));
        ResultList *list = noteList(screen);
        QCOMPARE(list->text(0, 0), QString("4"));
        QCOMPARE(list->text(0, 1), QString("Altro"));
        QCOMPARE(list->text(0, 2), QString("03/04/26"));
        QCOMPARE(list->text(1, 1), QString("Appuntamento"));

        // The second search has to replace the rows of the first; if it appended, A, B and C would
        // still be listed.
        Ui::setText(screen, "Text1", "04/04/26");
        Ui::click(screen, "Command1");
        QCOMPARE(texts(screen), QStringList{"other day"});
    }

    // A row gives the text typed, the number of notes found, the message expected (empty for none)
    // and what Text1 holds afterwards. An accepted day is rewritten in the stored dd/MM/yy form,
    // while a refused one stays as typed so that it can be corrected.
    void aDayIsFoundInEitherFormAndABadOneIsRefused_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored form") << "03/04/26" << 1 << ""
                                     << "03/04/26";
        QTest::newRow("four-digit year") << "03/04/2026" << 1 << ""
                                         << "03/04/26";
        QTest::newRow("no leading zeros") << "3/4/26" << 1 << ""
                                          << "03/04/26";
        QTest::newRow("trailing blank") << "03/04/26 " << 1 << ""
                                        << "03/04/26";
        // A valid day without notes is still rewritten to the short form, and it gives a notice
        // instead of an error.
        QTest::newRow("another day") << "04/04/2026" << 0 << "Notice:Zampalog:Nessuna Nota trovata"
                                     << "04/04/26";
        const QString refused =
            "Error:ERRORE:Data di Riferimento non valida: scriverla come giorno/mese/anno, per "
            "esempio 07/04/2026";
        QTest::newRow("no such day") << "31/02/2026" << 0 << refused << "31/02/2026";
        // Starts with a valid day but must be refused as a whole. If the text ended up inside an
        // SQL condition, the part after OR would match the stored note and the count would be 1
        // instead of 0.
        QTest::newRow("quoted") << "03/04/26' OR '1'='1" << 0 << refused << "03/04/26' OR '1'='1";
    }
    void aDayIsFoundInEitherFormAndABadOneIsRefused()
    {
        QFETCH(QString, date);
        QFETCH(int, found);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        WorkFolder folder;
        note("Vaccino", "03/04/26", "A");
        MessageLog log;
        QWidget *screen = Ui::open("Legginota");
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus check at the end needs the screen exposed and activated first.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        // Searches with the day the screen opened on, which is not pinned here. Its message
        // therefore varies with the real date and is dropped before the search under test.
        Ui::click(screen, "Command1");
        log.clear();
        Ui::setText(screen, "Text1", date);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(noteList(screen)->count(), found);
        QCOMPARE(Ui::text(screen, "Text1"), shown);
        if (message.startsWith("Error"))
            QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text1"));
    }

    void listsEveryNote()
    {
        WorkFolder folder;
        note("Vaccino", "03/04/26", "A");
        note("Altro", "04/04/26", "B");
        note("Appuntamento", "", "C");
        MessageLog log;
        QWidget *screen = Ui::open("Legginota");
        listAll(screen, true);
        // No note has this day, so finding all three shows that a ticked Check1 leaves the day out
        // of the selection. The note stored with an empty day is listed too.
        Ui::setText(screen, "Text1", "01/01/99");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(texts(screen), (QStringList{"C", "B", "A"}));
    }

    void theDateIsAskedForEvenForEveryNote()
    {
        WorkFolder folder;
        note("Vaccino", "03/04/26", "A");
        MessageLog log;
        QWidget *screen = Ui::open("Legginota");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        listAll(screen, true);
        // Fills the list with one row, so that the count of 0 at the end proves that the refused
        // search emptied it.
        Ui::click(screen, "Command1");
        QCOMPARE(noteList(screen)->count(), 1);
        // Moves the focus away from Text1; finding it there after the click then proves that the
        // screen put it back.
        screen->findChild<QWidget *>("Check1")->setFocus();

        // Blanks alone count as a missing date and get their own message, different from the one
        // for a date that cannot be read.
        Ui::setText(screen, "Text1", "   ");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire Data Riferimento"});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text1"));
        QCOMPARE(noteList(screen)->count(), 0);
    }

    void noNotesAtAll()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("Legginota");
        listAll(screen, true);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Nota trovata"});
    }

    void aNoteEnteredFromTheCalendarIsListedOnItsDay()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 17));
        MessageLog log;
        QWidget *agenda = Ui::open("Agenda");
        auto *calendar = agenda->findChild<QCalendarWidget *>("Calendar1");
        const QDate picked(2026, 4, 28);
        calendar->setSelectedDate(picked);
        // setSelectedDate() does not emit activated(), which QCalendarWidget sends on a double
        // click or Enter, so the test emits it itself.
        emit calendar->activated(picked);
        // No day is typed here: the note has to take the 28th from the calendar. The current day
        // is pinned to the 17th, so a note stored under today would be missing from the search for
        // 28/04/26.
        QWidget *entry = Ui::open("InserisciNota");
        Ui::choose(entry, "Combo1", "Altro");
        Ui::setText(entry, "Text2", "Ritirare referti");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});

        QWidget *list = Ui::open("Legginota");
        Ui::setText(list, "Text1", "28/04/26");
        Ui::click(list, "Command1");
        QCOMPARE(noteList(list)->count(), 1);
        QCOMPARE(noteList(list)->text(0, 1), QString("Altro"));
        QCOMPARE(noteList(list)->text(0, 3), QString("Ritirare referti"));
    }
};

ZAMPALOG_TEST(LegginotaTest)
#include "LegginotaTest.moc"
