/*
 * Drives the agenda calendar and the note entry it opens through their widgets, then checks what
 * reaches the Agendanote table. A picked day goes into Text1 of both screens; a text in Text2 and
 * a click on Command1 then either store a row or report an error. Each test creates its WorkFolder
 * before opening a screen. Tests that start from the calendar also fix the day first, while those
 * about refused or rewritten dates open the entry directly. Where Command1 is pressed, a
 * MessageLog collects the messages to compare.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "shell/Screens.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Fixed, so that the month the calendar opens on, and the dates expected from clicks in it, do not
// depend on when the tests run.
const QDate Today(2026, 4, 17);

QCalendarWidget *calendar(QWidget *agenda)
{
    return agenda->findChild<QCalendarWidget *>("Calendar1");
}

// Clicks the cell of `day` of the month shown, as the user does with the mouse; false when the
// calendar shows no such day.
[[nodiscard]] bool clickDay(QWidget *agenda, int day)
{
    // QCalendarWidget draws its days in an inner table view, which is found by type.
    auto *view = calendar(agenda)->findChild<QTableView *>();
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    // Row 0 holds the names of the weekdays, so the days start at row 1.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            // Days of the next month can show the same number at the bottom of the grid.
            if (model->data(cell).toInt() == day && (row < 4 || day > 20)) {
                // visualRect() answers in viewport coordinates, so the click has to go to the
                // viewport and not to the view.
                const QPoint centre = view->visualRect(cell).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
                return true;
            }
        }
    }
    return false;
}

// Picks a day the way a pick reaches the screen: the calendar selects it, then reports it.
void pickDay(QWidget *agenda, const QDate &day)
{
    calendar(agenda)->setSelectedDate(day);
    // setSelectedDate() does not emit clicked(), so the signal is sent by hand.
    emit calendar(agenda)->clicked(day);
}

// Null while no note entry is open; the tests rely on this to check that one has not opened yet or
// has gone.
QWidget *noteEntry()
{
    return Screens::find("InserisciNota");
}

} // namespace

class AgendaTest : public QObject
{
    Q_OBJECT

private slots:
    // Text1 must exist but stay hidden: it holds the picked day, which other tests read from it.
    // Opening the agenda must not open a note entry by itself.
    void opensOnToday()
    {
        WorkFolder folder;
        // Set before the screen opens, so that the calendar can start on it.
        FixedDay day(Today);
        QWidget *agenda = Ui::open("Agenda");
        QCOMPARE(agenda->windowTitle(), QString("Agenda"));
        QCOMPARE(calendar(agenda)->selectedDate(), Today);
        auto *picked = agenda->findChild<QLineEdit *>("Text1");
        QVERIFY(picked);
        QVERIFY(!picked->isVisible());
        QCOMPARE(agenda->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
        QVERIFY(!noteEntry());
    }

    // Uses a real mouse click, and so covers the way from a calendar cell to the entry that
    // pickDay() skips. Day 3 of the month shown, April 2026, must come out as 03/04/26 on both
    // screens.
    void clickingADayOpensTheNoteEntryForIt()
    {
        WorkFolder folder;
        FixedDay day(Today);
        QWidget *agenda = Ui::open("Agenda");
        // The window must be on screen first, so that the grid is laid out and the cell has a
        // place to click.
        QVERIFY(QTest::qWaitForWindowExposed(agenda));
        QVERIFY(clickDay(agenda, 3));
        QWidget *entry = noteEntry();
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->windowTitle(), QString("Inserisci Nota del Giorno"));
        QCOMPARE(Ui::text(entry, "Text1"), QString("03/04/26"));
        QCOMPARE(Ui::text(agenda, "Text1"), QString("03/04/26"));
        auto *type = entry->findChild<QComboBox *>("Combo1");
        // A new entry starts on Vaccino; with three items in all and the other two checked below,
        // it is also the first.
        QCOMPARE(type->currentText(), QString("Vaccino"));
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->itemText(1), QString("Appuntamento"));
        QCOMPARE(type->itemText(2), QString("Altro"));
        // Looking it up by type also checks that Text2 is a multi-line box, as notes may hold line
        // breaks.
        QVERIFY(entry->findChild<QPlainTextEdit *>("Text2"));
        QCOMPARE(Ui::text(entry, "Text2"), QString());
        QStringList labels;
        for (const QLabel *label : entry->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains("Data Selezionata"));
        QVERIFY(labels.contains("Tipologia Nota"));
    }

    // The date is at first only selected, in a month other than today's; Return sent to the inner
    // table must then open the entry as a click does. 9 May gives 09/05/26, day first and with
    // leading zeros.
    void enterOnTheCalendarPicksTheSelectedDay()
    {
        WorkFolder folder;
        FixedDay day(Today);
        QWidget *agenda = Ui::open("Agenda");
        QVERIFY(QTest::qWaitForWindowExposed(agenda));
        calendar(agenda)->setSelectedDate(QDate(2026, 5, 9));
        auto *view = calendar(agenda)->findChild<QTableView *>();
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(noteEntry());
        QCOMPARE(Ui::text(noteEntry(), "Text1"), QString("09/05/26"));
    }

    // A second pick changes the agenda's own Text1 but must leave the open entry alone, or a
    // half-written note would move to another day. Once that entry is closed, the next pick opens
    // a new one with the new day and no text.
    void moreDaysWhileTheEntryIsOpenKeepItsFirstDay()
    {
        WorkFolder folder;
        FixedDay day(Today);
        QWidget *agenda = Ui::open("Agenda");
        pickDay(agenda, QDate(2026, 4, 3));
        QWidget *entry = noteEntry();
        QVERIFY(entry);
        Ui::setText(entry, "Text2", "Richiamo vaccino");

        pickDay(agenda, QDate(2026, 4, 20));
        QCOMPARE(noteEntry(), entry);
        QCOMPARE(Ui::text(entry, "Text1"), QString("03/04/26"));
        QCOMPARE(Ui::text(entry, "Text2"), QString("Richiamo vaccino"));
        QCOMPARE(Ui::text(agenda, "Text1"), QString("20/04/26"));

        entry->close();
        // A closed screen is deleted through a deferred event; delivering it here makes sure the
        // old entry is gone before the next lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!noteEntry());
        pickDay(agenda, QDate(2026, 4, 20));
        QVERIFY(noteEntry());
        QCOMPARE(Ui::text(noteEntry(), "Text1"), QString("20/04/26"));
        QCOMPARE(Ui::text(noteEntry(), "Text2"), QString());
    }

    // The "blank date" row leaves both boxes blank and expects the date's message alone, which
    // fixes the order of the two checks.
    void savingChecksTheDateThenTheText_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no date") << ""
                                 << "Visita"
                                 << "Inserire data di Riferimento"
                                 << "Text1";
        QTest::newRow("blank date") << "  "
                                    << ""
                                    << "Inserire data di Riferimento"
                                    << "Text1";
        QTest::newRow("no text") << "03/04/26"
                                 << ""
                                 << "Inserire la nota"
                                 << "Text2";
        // Tabs and line breaks must count as blank just as spaces do.
        QTest::newRow("blanks only") << "03/04/26"
                                     << " \n\t \n"
                                     << "Inserire la nota"
                                     << "Text2";
    }
    void savingChecksTheDateThenTheText()
    {
        QFETCH(QString, date);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        MessageLog log;
        QWidget *entry = Ui::open("InserisciNota");
        QVERIFY(QTest::qWaitForWindowExposed(entry));
        // QApplication::focusWidget(), compared below, is null unless one of the program's windows
        // is active.
        entry->activateWindow();
        Ui::setText(entry, "Text1", date);
        Ui::setText(entry, "Text2", text);
        Ui::click(entry, "Command1");
        // No beep on this screen.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:" + message});
        QCOMPARE(QApplication::focusWidget(), entry->findChild<QWidget *>(focus));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Agendanote").toInt(), 0);
    }

    // Opened from the agenda, the entry already has its date, so the focus must be in Text2 and
    // the date must not be selected: typing then starts the note and cannot replace the date.
    void theNoteIsTypedFirstAndTheDateKept()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        QWidget *agenda = Ui::open("Agenda");
        pickDay(agenda, QDate(2026, 12, 21));
        QWidget *entry = noteEntry();
        QVERIFY(QTest::qWaitForWindowExposed(entry));
        entry->activateWindow();
        auto *date = entry->findChild<QLineEdit *>("Text1");
        QCOMPARE(QApplication::focusWidget(), entry->findChild<QWidget *>("Text2"));
        QVERIFY(!date->hasSelectedText());

        // The keys go to the focused widget and not to Text2 by name, so a wrong focus would end
        // in a wrong note. The apostrophe checks that quotes reach the database unchanged.
        QTest::keyClicks(QApplication::focusWidget(), "Rex (D'Angelo): richiamo");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT data_nota FROM Agendanote").toString(),
                 QString("21/12/26"));
        QCOMPARE(TestDb::scalar("SELECT Testo_nota FROM Agendanote").toString(),
                 QString("Rex (D'Angelo): richiamo"));
    }

    // An empty `stored` means that the date must be refused. Accepted dates all come down to two
    // digits each for day, month and year, so 1/2/2027 becomes 01/02/27.
    void theDateIsStoredInTheProgramsFormOrRefused_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("stored");
        QTest::newRow("short") << "21/12/26"
                               << "21/12/26";
        QTest::newRow("four-digit year") << "21/12/2026"
                                         << "21/12/26";
        QTest::newRow("no leading zeros") << "1/2/2027"
                                          << "01/02/27";
        // Has the right shape but names no real day, so a check of digits and slashes alone would
        // let it through.
        QTest::newRow("no such day") << "30/02/26"
                                     << "";
        QTest::newRow("the note's text") << "Rex (D'Angelo): richiamo"
                                         << "";
    }
    void theDateIsStoredInTheProgramsFormOrRefused()
    {
        QFETCH(QString, date);
        QFETCH(QString, stored);
        WorkFolder folder;
        MessageLog log;
        QWidget *entry = Ui::open("InserisciNota");
        QVERIFY(QTest::qWaitForWindowExposed(entry));
        entry->activateWindow();
        Ui::setText(entry, "Text1", date);
        // A valid text, so that the date alone decides the outcome.
        Ui::setText(entry, "Text2", "Richiamo");
        Ui::click(entry, "Command1");
        if (stored.isEmpty()) {
            QCOMPARE(log.takeSummary(),
                     QStringList{"Error:ERRORE:Data Selezionata non valida: scriverla come "
                                 "giorno/mese/anno, per esempio 07/04/2026"});
            QCOMPARE(QApplication::focusWidget(), entry->findChild<QWidget *>("Text1"));
            QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Agendanote").toInt(), 0);
            return;
        }
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT data_nota FROM Agendanote").toString(), stored);
        // After a save the box shows the stored form, not what was typed: 21/12/2026 turns into
        // 21/12/26.
        QCOMPARE(Ui::text(entry, "Text1"), stored);
    }

    // The entry stays open and keeps its contents after a save, so pressing Command1 twice stores
    // two notes with the same type, date and text but different codes. The refused attempt before
    // them must leave no row, or the count would be three.
    void eachSaveStoresOneMoreNote()
    {
        WorkFolder folder;
        FixedDay day(Today);
        MessageLog log;
        QWidget *agenda = Ui::open("Agenda");
        pickDay(agenda, QDate(2026, 4, 3));
        QWidget *entry = noteEntry();
        Ui::setText(entry, "Text2", "   ");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire la nota"});

        Ui::choose(entry, "Combo1", "Appuntamento");
        // The outer spaces and the line break must be stored as typed: blanks may be trimmed to
        // judge whether a note is empty, not in what is kept.
        Ui::setText(entry, "Text2", " Controllo Fido\nore 10 ");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(Ui::text(entry, "Text2"), QString(" Controllo Fido\nore 10 "));

        const QList<QVariantMap> notes =
            TestDb::rows("SELECT * FROM Agendanote ORDER BY Codice_nota");
        QCOMPARE(notes.size(), 2);
        QVERIFY(notes[0]["Codice_nota"] != notes[1]["Codice_nota"]);
        for (const QVariantMap &note : notes) {
            QCOMPARE(note["Tipo_nota"].toString(), QString("Appuntamento"));
            QCOMPARE(note["data_nota"].toString(), QString("03/04/26"));
            QCOMPARE(note["Testo_nota"].toString(), QString(" Controllo Fido\nore 10 "));
        }
    }
};

ZAMPALOG_TEST(AgendaTest)
#include "AgendaTest.moc"
