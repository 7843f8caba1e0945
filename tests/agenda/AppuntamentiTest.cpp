/*
 * Drives the appointments screen with keys, mouse and clicks on controls found by object name,
 * then compares what the grid shows with what the Appuntamenti table holds. Appointments needed
 * beforehand go straight through the store, so a test of moving one does not depend on the entry
 * form. A MessageLog collects the messages shown, and takeSummary empties it, so a later check
 * sees just the newer ones. The fixed Monday and the two vets written before each test are what
 * the row, column and date numbers rest on.
 */
#include "agenda/Appuntamenti.h"
#include "core/stores/Appointments.h"
#include "core/stores/Notes.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// The weekday matters: the day before is a Sunday on which the practice is closed, and the week
// view has this very date in its first column.
const QDate Today(2027, 3, 8); // a Monday
// Their order is the order of the columns: 0 is dott. Bianchi, 1 is dott.ssa Verdi.
const QStringList Vets{"dott. Bianchi", "dott.ssa Verdi"};

QTableWidget *grid(QWidget *screen)
{
    return screen->findChild<QTableWidget *>("Grid1");
}

// Saves an appointment through the store, without the screen, and returns its code. A refused save
// gives 0, so wrapping the call in QVERIFY stops a test whose starting data is not there. It must
// run before the screen opens for the block to be in the first drawing of the grid.
qint64 book(const QString &start, int minutes, const QString &vet, const QString &client,
            const QDate &day = Today)
{
    Connection db;
    Appointment appointment;
    appointment.day = day;
    appointment.start = QTime::fromString(start, "HH:mm");
    appointment.minutes = minutes;
    appointment.vet = vet;
    appointment.clientName = client;
    appointment.reason = "Controllo";
    appointment.state = Appointments::Booked;
    const Appointments::Saved saved = Appointments::save(db, appointment);
    return saved.outcome == Outcome::Done ? saved.code : 0;
}

// The single appointment in the table. With none or several it returns an empty map, so the
// comparisons on its values fail instead of reading some row by chance; using it therefore also
// checks that no second row was added.
QVariantMap only()
{
    const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM Appuntamenti");
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

// The key goes to the grid itself, wherever the focus is, so a test can press it right after
// working in the form.
void pressOnGrid(QWidget *screen, int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(grid(screen), Qt::Key(key), modifiers);
}

} // namespace

// The tests count in quarter-hour rows from 09:00: row r starts at 09:00 plus r times 15 minutes,
// so row 4 is 10:00, row 6 is 10:30 and row 39 is 18:45. A block covers its minutes divided by 15
// in rows, and is drawn as one spanned cell.
class AppuntamentiTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The layout must be written
    // before a test opens the screen, because the columns come from its vets; its other values
    // stay at their defaults.
    void init()
    {
        m_folder.emplace();
        m_day.emplace(Today);
        Connection db;
        AgendaLayout layout;
        layout.vets = Vets;
        QVERIFY(Appointments::writeLayout(db, layout));
    }
    // Undoes the setup in reverse: the windows close while the folder and the fixed day they were
    // opened under still exist.
    void cleanup()
    {
        Ui::closeAll();
        m_day.reset();
        m_folder.reset();
    }

    // The grid has a column per vet and 40 rows, from 09:00 to a last slot at 18:45, that is ten
    // hours of four quarters.
    void opensOnTodayAtOpening()
    {
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), "Appuntamenti");
        QCOMPARE(screen->findChild<QDateEdit *>("Date1")->date(), Today);
        QCOMPARE(grid(screen)->columnCount(), 2);
        QCOMPARE(grid(screen)->horizontalHeaderItem(1)->text(), "dott.ssa Verdi");
        QCOMPARE(grid(screen)->rowCount(), 40);
        QCOMPARE(grid(screen)->verticalHeaderItem(0)->text(), "09:00");
        QCOMPARE(grid(screen)->verticalHeaderItem(39)->text(), "18:45");
        QCOMPARE(grid(screen)->currentRow(), 0);
        QCOMPARE(screen->findChild<QLabel *>("Label1")->text(), "lunedì 8 marzo 2027");
    }

    // Follows a booking from the grid to the table and back to the grid. The form takes the time
    // and the vet from the cell, the owner is looked up by name, and the saved block must reappear
    // in the place where it was started.
    void enterOnAnEmptySlotBooksIt()
    {
        const qint64 owner = Fixtures::client("D_Amico", "Mario");
        const qint64 dog = Fixtures::patient("Fido", owner);
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        // Row 4 is 09:00 plus 4 times 15 minutes, so 10:00; column 1 is dott.ssa Verdi. The form
        // must open with these two values and one slot of 15 minutes.
        grid(screen)->setCurrentCell(4, 1);
        pressOnGrid(screen, Qt::Key_Return);
        QCOMPARE(Ui::text(screen, "Text10"), "08/03/2027");
        QCOMPARE(Ui::text(screen, "Text1"), "10:00");
        QCOMPARE(Ui::text(screen, "Text2"), "15");
        QCOMPARE(screen->findChild<QComboBox *>("Combo1")->currentText(), "dott.ssa Verdi");
        // focusWidget gives the child that last received setFocus, so this holds even when the
        // test window is not the active one.
        QCOMPARE(screen->focusWidget(), screen->findChild<QLineEdit *>("Text3"));
        // The fixture stored the surname with an underscore; typing it with an apostrophe must
        // find the same client.
        Ui::setText(screen, "Text3", "D'Amico");
        Ui::setText(screen, "Text4", "Mario");
        Ui::click(screen, "Command7");
        // The search also fills in the animal: Fido is the owner's one patient, and his code is
        // expected in the row below.
        QCOMPARE(screen->findChild<QComboBox *>("Combo2")->currentText(), "Fido");
        Ui::setText(screen, "Text2", "30");
        Ui::setText(screen, "Text6", "Vaccino");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QVariantMap row = only();
        QCOMPARE(row.value("giorno").toString(), "2027-03-08");
        QCOMPARE(row.value("ora").toString(), "10:00");
        QCOMPARE(row.value("durata").toInt(), 30);
        QCOMPARE(row.value("veterinario").toString(), "dott.ssa Verdi");
        QCOMPARE(row.value("codice_cliente").toLongLong(), owner);
        QCOMPARE(row.value("codice_paziente").toLongLong(), dog);
        QCOMPARE(row.value("nome_cliente").toString(), "D'Amico Mario");
        QCOMPARE(row.value("motivo").toString(), "Vaccino");
        QCOMPARE(row.value("stato").toString(), "prenotato");
        QVERIFY(grid(screen)->item(4, 1)->text().startsWith("10:00 D'Amico Mario - Fido\nVaccino"));
        // 30 minutes are two slots, so the block starting in row 4 covers rows 4 and 5.
        QCOMPARE(grid(screen)->rowSpan(4, 1), 2);
    }

    // Here the client search is not pressed. The names are kept as plain text and the client code
    // stays NULL, which tells such an appointment from one linked to a registered client.
    void anOwnerNotRegisteredIsTyped()
    {
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        grid(screen)->setCurrentCell(0, 0);
        pressOnGrid(screen, Qt::Key_Enter);
        Ui::setText(screen, "Text3", "Nuovi");
        Ui::setText(screen, "Text4", "Gino");
        // Combo2 has to be editable, since an unregistered animal is in no list to choose from.
        screen->findChild<QComboBox *>("Combo2")->setEditText("Palla");
        Ui::setText(screen, "Text5", "333 1112223");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QVariantMap row = only();
        QVERIFY(row.value("codice_cliente").isNull());
        QCOMPARE(row.value("nome_animale").toString(), "Palla");
        QCOMPARE(row.value("telefono").toString(), "333 1112223");
    }

    // A vet cannot be in two places: the save is refused, the message names the appointment in the
    // way, and the table stays as it was.
    void anOverlapIsRefusedNamingTheOther()
    {
        QVERIFY(book("10:00", 30, "dott. Bianchi", "Neri Anna"));
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        // Row 6 is 10:30, the first free slot after the block of 10:00-10:30. Starting from a free
        // cell opens a new booking; the time is then changed to 10:15 to bring about the overlap.
        grid(screen)->setCurrentCell(6, 0);
        pressOnGrid(screen, Qt::Key_Return);
        Ui::setText(screen, "Text1", "10:15");
        Ui::setText(screen, "Text3", "Rossi");
        Ui::setText(screen, "Text4", "Mario");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Il veterinario ha già un appuntamento in quell'orario: "
                             "10:00-10:30 Neri Anna, dott. Bianchi"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Appuntamenti").toInt(), 1);
        // The focus returns to the start time, the value to correct.
        QCOMPARE(screen->focusWidget(), screen->findChild<QLineEdit *>("Text1"));
    }

    // Both ways of opening a block must lead to the same form and the same update.
    void aBlockOpensForChange_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Enter") << false;
        QTest::newRow("double click") << true;
    }
    void aBlockOpensForChange()
    {
        QFETCH(bool, byMouse);
        const qint64 code = book("10:00", 30, "dott. Bianchi", "Neri Anna");
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        // The mouse case needs a window that is shown and laid out, or the cell rectangles would
        // not match what is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        if (byMouse) {
            // Row 5 is the second half of the block starting in row 4. The view gives the
            // rectangle of the whole span for a cell inside it, so the double click lands in the
            // middle of the block.
            const QRect cell = grid(screen)->visualRect(grid(screen)->model()->index(5, 0));
            QTest::mouseDClick(grid(screen)->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            // The current cell is again the covered second half: the screen must find the block
            // from any row it spans, not just the first.
            grid(screen)->setCurrentCell(5, 0);
            pressOnGrid(screen, Qt::Key_Return);
        }
        auto *view = qobject_cast<Appuntamenti *>(screen);
        QCOMPARE(view->shownCode(), code);
        QCOMPARE(Ui::text(screen, "Text3"), "Neri");
        QCOMPARE(Ui::text(screen, "Text2"), "30");
        Ui::setText(screen, "Text6", "Zoppia");
        Ui::choose(screen, "Combo3", "confermato");
        Ui::click(screen, "Command4");
        // The message speaks of an update, not an insertion, and only() then proves that the same
        // row was changed.
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(only().value("motivo").toString(), "Zoppia");
        QCOMPARE(only().value("stato").toString(), "confermato");
    }

    // Ctrl with an arrow moves the block by a slot or a column; Ctrl and Shift with Up or Down
    // changes its length by a slot. Each step is written at once, so the test reads the table
    // after each key. The steps build on one another and their order matters.
    void theKeyboardMovesAndResizesABlock()
    {
        QVERIFY(book("10:00", 15, "dott. Bianchi", "Neri Anna"));
        QVERIFY(book("10:30", 15, "dott. Bianchi", "Blu Ada"));
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        grid(screen)->setCurrentCell(4, 0);
        pressOnGrid(screen, Qt::Key_Down, Qt::ControlModifier);
        const QString neri = "SELECT ora, durata, veterinario FROM Appuntamenti WHERE "
                             "nome_cliente = 'Neri Anna'";
        QCOMPARE(TestDb::rows(neri).value(0).value("ora").toString(), "10:15");
        // The current cell follows the block, which is what lets the next key act on the same
        // appointment.
        QCOMPARE(grid(screen)->currentRow(), 5);
        // Longer by a slot it would meet the 10:30.
        pressOnGrid(screen, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Il veterinario ha già un appuntamento in quell'orario: "
                             "10:30-10:45 Blu Ada, dott. Bianchi"});
        QCOMPARE(TestDb::rows(neri).value(0).value("durata").toInt(), 15);
        // In the other vet's column 10:30 is free, so the lengthening refused above succeeds
        // there: 10:15 plus 30 minutes, rows 5 and 6.
        pressOnGrid(screen, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(TestDb::rows(neri).value(0).value("veterinario").toString(), "dott.ssa Verdi");
        QCOMPARE(grid(screen)->currentColumn(), 1);
        pressOnGrid(screen, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(TestDb::rows(neri).value(0).value("durata").toInt(), 30);
        QCOMPARE(grid(screen)->rowSpan(5, 1), 2);
        pressOnGrid(screen, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(TestDb::rows(neri).value(0).value("durata").toInt(), 15);
        // Never shorter than a slot.
        pressOnGrid(screen, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(TestDb::rows(neri).value(0).value("durata").toInt(), 15);
        pressOnGrid(screen, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(TestDb::rows(neri).value(0).value("ora").toString(), "10:00");
    }

    // A drag from the middle of a block moves it, and one from its lower edge changes its length.
    // Where the button is released decides the new slot.
    void theMouseMovesAndResizesABlock()
    {
        QVERIFY(book("10:00", 15, "dott. Bianchi", "Neri Anna"));
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QTableWidget *view = grid(screen);
        // The rectangle is worked out at each call, so it follows the grid as it stands after the
        // previous drag.
        const auto cell = [view](int row, int column) {
            return view->visualRect(view->model()->index(row, column));
        };
        view->scrollToTop();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell(4, 0).center());
        // From row 4 to row 8 is 10:00 to 11:00, and from column 0 to column 1 changes the vet in
        // the same drag.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell(8, 1).center());
        const QString neri = "SELECT ora, durata, veterinario FROM Appuntamenti";
        QCOMPARE(TestDb::rows(neri).value(0).value("ora").toString(), "11:00");
        QCOMPARE(TestDb::rows(neri).value(0).value("veterinario").toString(), "dott.ssa Verdi");
        // Taken by its foot, down to the 11:30 row: 45 minutes.
        const QRect block = cell(8, 1);
        // Two pixels above the bottom counts as the foot of the block. The row of release is
        // included: from 11:00 through the slot 11:30-11:45 makes 45 minutes, with the start
        // unchanged.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {},
                          QPoint(block.center().x(), block.bottom() - 2));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell(10, 1).center());
        QCOMPARE(TestDb::rows(neri).value(0).value("durata").toInt(), 45);
        QCOMPARE(TestDb::rows(neri).value(0).value("ora").toString(), "11:00");
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // The buttons, the date box and the grid share one day. Command3 goes forward, Command1 back
    // and Command2 to today, so the clicks pass through 9, 8 and 7 March before returning to the
    // 8th.
    void theDayMoves()
    {
        MessageLog log;
        QVERIFY(book("09:00", 15, "dott. Bianchi", "Domani Dino", Today.addDays(1)));
        QWidget *screen = Ui::open("Appuntamenti");
        auto *view = qobject_cast<Appuntamenti *>(screen);
        // A free slot has no item at all, hence the test for a null pointer.
        QVERIFY(!grid(screen)->item(0, 0));
        Ui::click(screen, "Command3");
        QCOMPARE(view->day(), Today.addDays(1));
        QCOMPARE(screen->findChild<QDateEdit *>("Date1")->date(), Today.addDays(1));
        QVERIFY(grid(screen)->item(0, 0)->text().contains("Domani Dino"));
        Ui::click(screen, "Command1");
        Ui::click(screen, "Command1");
        QCOMPARE(view->day(), Today.addDays(-1));
        QCOMPARE(screen->findChild<QLabel *>("Label1")->text(),
                 "domenica 7 marzo 2027 (lo studio non lavora)");
        Ui::click(screen, "Command2");
        QCOMPARE(view->day(), Today);
        // A date set in the box moves the screen as the buttons do.
        screen->findChild<QDateEdit *>("Date1")->setDate(QDate(2027, 4, 1));
        QCOMPARE(view->day(), QDate(2027, 4, 1));
    }

    // One vet's week: a column per working day, a week at a time, booked and moved there too.
    void theWeekOfOneVet()
    {
        // Wednesday 10 March, column 2 of the week. The other vet has the same hour, so the view
        // must pick by vet and not by time alone.
        QVERIFY(book("10:00", 15, "dott.ssa Verdi", "Neri Anna", Today.addDays(2)));
        QVERIFY(book("10:00", 15, "dott. Bianchi", "Blu Ada", Today.addDays(2)));
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        auto *view = qobject_cast<Appuntamenti *>(screen);
        Ui::choose(screen, "Combo4", "dott.ssa Verdi");
        screen->findChild<QCheckBox *>("Check1")->setChecked(true);
        // The layout names no working days of its own, so these are the default ones, Monday to
        // Friday.
        QCOMPARE(grid(screen)->columnCount(), 5);
        QCOMPARE(grid(screen)->horizontalHeaderItem(0)->text(), "lun 08/03");
        QCOMPARE(grid(screen)->horizontalHeaderItem(4)->text(), "ven 12/03");
        QVERIFY(grid(screen)->item(4, 2)->text().contains("Neri Anna"));
        QVERIFY(!grid(screen)->item(4, 1));

        // Moved a day later with the keyboard, it stays the same vet's.
        grid(screen)->setCurrentCell(4, 2);
        // In the week view a column is a day, so the same key that changed the vet before now
        // moves Wednesday's appointment to Thursday the 11th.
        pressOnGrid(screen, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(TestDb::rows("SELECT giorno, veterinario FROM Appuntamenti WHERE nome_cliente = "
                              "'Neri Anna'")
                     .value(0)
                     .value("giorno")
                     .toString(),
                 "2027-03-11");
        QVERIFY(grid(screen)->item(4, 3)->text().contains("Neri Anna"));

        // A slot of Tuesday booked from the week.
        grid(screen)->setCurrentCell(0, 1);
        // Column 1 is Tuesday; the form gets its date from the column and its vet from the one
        // chosen for the week.
        pressOnGrid(screen, Qt::Key_Return);
        QCOMPARE(Ui::text(screen, "Text10"), "09/03/2027");
        QCOMPARE(screen->findChild<QComboBox *>("Combo1")->currentText(), "dott.ssa Verdi");

        // With the week shown the same button steps by seven days, to Monday 15 March.
        Ui::click(screen, "Command3");
        QCOMPARE(view->day(), Today.addDays(7));
        QCOMPARE(grid(screen)->horizontalHeaderItem(0)->text(), "lun 15/03");
        Ui::click(screen, "Command1");
        QCOMPARE(view->day(), Today);
        screen->findChild<QCheckBox *>("Check1")->setChecked(false);
        QCOMPARE(grid(screen)->columnCount(), 2);
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Two notes on neighbouring days show that the box is filled again when the day changes, and
    // holds just that day's notes.
    void theDaysNotesShowBeside()
    {
        {
            Connection db;
            Note note;
            note.type = "Vaccino";
            // Notes keep their day as text with a two-digit year, unlike the appointments' ISO
            // dates.
            note.day = "08/03/27";
            note.text = "Richiamo di Fido";
            QVERIFY(Notes::insert(db, note) > 0);
            note.day = "09/03/27";
            note.text = "Un altro giorno";
            QVERIFY(Notes::insert(db, note) > 0);
        }
        QWidget *screen = Ui::open("Appuntamenti");
        auto *notes = screen->findChild<QPlainTextEdit *>("Text8");
        QVERIFY(notes->isReadOnly());
        QCOMPARE(notes->toPlainText(), "Vaccino: Richiamo di Fido");
        Ui::click(screen, "Command3");
        QCOMPARE(notes->toPlainText(), "Vaccino: Un altro giorno");
    }

    // The list of vets is typed one to a line and saved in the DatiStudio table of the database.
    // Cleaning it up must not change its order, because that is the order of the columns.
    void theVetsAreKeptForEveryDesk()
    {
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        Ui::click(screen, "Command6");
        auto *box = screen->findChild<QDialog *>("Veterinari");
        QVERIFY(box && box->isVisible());
        // The search starts from the dialog because the screen has a Text1 of its own. Of the five
        // lines the blank one and the second dott. Bianchi drop out and the spaces around dott.
        // Gialli are cut, which leaves three vets.
        box->findChild<QPlainTextEdit *>("Text1")->setPlainText(
            "dott. Bianchi\n\ndott.ssa Verdi\n  dott. Gialli  \ndott. Bianchi");
        Ui::click(box, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        // The open grid takes the new column without being closed and opened again.
        QCOMPARE(grid(screen)->columnCount(), 3);
        QCOMPARE(grid(screen)->horizontalHeaderItem(2)->text(), "dott. Gialli");
        QCOMPARE(TestDb::scalar("SELECT valore FROM DatiStudio WHERE chiave = "
                                "'agenda_veterinari'")
                     .toString(),
                 "dott. Bianchi\ndott.ssa Verdi\ndott. Gialli");
    }

    // An empty layout replaces the one from the setup. The grid still has one column, so there is
    // a cell to press Enter on, and the answer tells where to enter the vets.
    void withoutVetsNothingIsBooked()
    {
        {
            Connection db;
            QVERIFY(Appointments::writeLayout(db, AgendaLayout()));
        }
        MessageLog log;
        QWidget *screen = Ui::open("Appuntamenti");
        QCOMPARE(grid(screen)->columnCount(), 1);
        pressOnGrid(screen, Qt::Key_Return);
        QCOMPARE(log.takeSummary(),
                 QStringList{"Error:ERRORE:Inserire i veterinari dello studio con \"Veterinari\""});
    }

private:
    // Optionals let a fresh folder and day be made and destroyed around each test, although Qt
    // Test uses one object of the class for them all.
    std::optional<WorkFolder> m_folder;
    std::optional<FixedDay> m_day;
};

ZAMPALOG_TEST(AppuntamentiTest)
#include "AppuntamentiTest.moc"
