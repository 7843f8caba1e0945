/*
 * Opens the program's screens by name and works them with simulated keys, clicks, pastes and
 * drops, then checks focus, box contents, messages, closing and geometry. A typical test makes a
 * WorkFolder and a MessageLog before it opens a screen, acts on it, and compares the log's summary
 * with the exact messages expected. The helpers at the top either return a widget or null, or
 * describe what is wrong in a string that is empty on success. Closing tests hold the screen in a
 * QPointer and deliver the deferred deletion themselves, so a null pointer proves that the screen
 * is gone.
 */
#include "core/Settings.h"
#include "core/db/DatabaseFile.h"
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/Probe.h"
#include "support/TestMain.h"
#include "ui/Language.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Opens a screen and waits until it is both exposed and active. The keyboard tests need the second
// wait: while no window of the program is active, QApplication::focusWidget() is null and there is
// no box to send keys to. A failure at any stage gives null, so callers need a single check.
QWidget *openActive(const QString &name)
{
    QWidget *screen = Ui::open(name);
    if (!screen || !QTest::qWaitForWindowExposed(screen))
        return nullptr;
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen) ? screen : nullptr;
}

// Finds the button by its caption and not by its object name, which differs between screens. It
// gives null where no button reads exactly "Esci"; typedDataIsNotDroppedSilently clicks the result
// directly, so a screen added to that table must have such a button.
QPushButton *exitButton(const QWidget *screen)
{
    for (QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (button->text() == "Esci")
            return button;
    }
    return nullptr;
}

// Knows the two kinds of text box, single-line and multi-line. Any other widget, such as a button
// or a drop-down list, counts as not read-only, and so does a null pointer, since qobject_cast
// passes null through.
bool isReadOnlyBox(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly();
    if (const auto *multi = qobject_cast<const QPlainTextEdit *>(widget))
        return multi->isReadOnly();
    return false;
}

// Whether a widget lies inside the scroll area of a screen too large for its desktop.
bool scrolls(const QWidget *widget, const QWidget *screen)
{
    // A screen that fits its desktop may have no such area; then nothing scrolls, and its buttons
    // all have to be in view by themselves.
    const auto *contents = screen->findChild<QScrollArea *>("screenContents");
    return contents && contents->isAncestorOf(widget);
}

// Whether every window and frame around the widget holds it whole.
bool insideItsParents(const QWidget *widget, const QWidget *screen)
{
    // Climbs from the direct parent up to the screen, which is itself tested before the loop ends.
    // At each level the widget's rectangle is put in that parent's own coordinates: a button 20
    // pixels wide at x = 90 covers 90 to 109, so a frame 100 pixels wide, covering 0 to 99, does
    // not hold it.
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!parent->rect().contains(QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size())))
            return false;
        if (parent == screen)
            break;
    }
    return true;
}

// What of a screen does not show whole on the desktop's available area: its window, a button
// outside its scroll area, the scroll area itself. Empty when everything shows.
QString cutOff(const QWidget *screen, const QRect &area)
{
    QStringList faults;
    // The frame geometry includes the title bar and borders, so a window whose contents fit but
    // whose title bar is off the desktop is still reported.
    if (!area.contains(screen->frameGeometry()))
        faults << QStringLiteral("window %1,%2 %3x%4")
                      .arg(screen->frameGeometry().x())
                      .arg(screen->frameGeometry().y())
                      .arg(screen->frameGeometry().width())
                      .arg(screen->frameGeometry().height());
    QList<const QWidget *> shown;
    if (const auto *contents = screen->findChild<QScrollArea *>("screenContents"))
        shown << contents;
    for (const QPushButton *button : screen->findChildren<QPushButton *>()) {
        // isVisibleTo leaves out buttons hidden on purpose. A button inside the scroll area is
        // left out too, because the user can scroll to it; the area itself has already been added
        // to the list and must show whole.
        if (button->isVisibleTo(screen) && !scrolls(button, screen))
            shown << button;
    }
    for (const QWidget *widget : std::as_const(shown)) {
        // The available area is in desktop coordinates, hence the mapping. Lying within it is not
        // enough: a button clipped by its own frame still has a position on the desktop, and only
        // insideItsParents notices that.
        const QRect onDesktop(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        if (!area.contains(onDesktop) || !insideItsParents(widget, screen))
            faults << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                          .arg(widget->objectName(),
                               qobject_cast<const QPushButton *>(widget)
                                   ? qobject_cast<const QPushButton *>(widget)->text()
                                   : QString())
                          .arg(onDesktop.x())
                          .arg(onDesktop.y())
                          .arg(onDesktop.width())
                          .arg(onDesktop.height());
    }
    return faults.join(QStringLiteral("; "));
}

// Runs one test function of this class again in a program of its own, on an offscreen desktop
// of the given size at the given scale (both are fixed before the QApplication exists); empty
// when it passed, else its output.
QString runAtScale(const QString &function, const QString &scale, int width, int height)
{
    // The desktop object supplies the environment for the second program. If it could not be set
    // up, its problem is returned as the failure text and no program is started.
    const Probe::OffscreenDesktop desktop(width, height, scale);
    if (!desktop.problem().isEmpty())
        return desktop.problem();
    const Probe::Run run =
        Probe::again(QStringLiteral("ScreenHabitsTest"), function, desktop.environment(), 240000);
    // A successful run is not taken as proof by itself. The output must also hold the PASS line of
    // this very function, so a run that skipped the function, or did not reach it, is reported
    // with its output.
    const bool passed =
        run.passed &&
        run.output.contains(QStringLiteral("PASS   : ScreenHabitsTest::%1()").arg(function));
    return passed ? QString() : run.output;
}

// Where Tab goes against the rows of a grid of fields: two controls of one grid, one after the
// other in Tab order, the second above the first or left of it in the same row, unless it
// starts a block of columns right of all before (groups of fields side by side). Empty when
// Tab follows the rows.
QString tabAgainstTheRows(const QWidget *screen)
{
    QStringList faults;
    for (const QGridLayout *grid : screen->findChildren<QGridLayout *>()) {
        QList<std::pair<int, int>> cells;
        QStringList names;
        // The rightmost column met so far in this grid's Tab order. It starts at -1, left of every
        // column.
        int rightmost = -1;
        // The focus chain is a ring, so the walk starts after the screen and ends when it comes
        // back to it. It goes round once for each grid.
        for (const QWidget *widget = screen->nextInFocusChain(); widget && widget != screen;
             widget = widget->nextInFocusChain()) {
            // TabFocus is one bit of the policy, and StrongFocus and WheelFocus contain it.
            // Masking accepts these as well, where a plain comparison would miss most boxes.
            if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
                continue;
            // indexOf gives -1 for a widget that this grid does not hold directly. Such a widget
            // is passed over, and the controls before and after it are compared with each other.
            const int index = grid->indexOf(widget);
            if (index < 0)
                continue;
            int row = 0;
            int column = 0;
            int rows = 0;
            int columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            // Pairs compare by row first, then by column. After (0,1), the cell (1,0) is later and
            // fine. After (2,1), the cell (0,0) is a fault, since it is earlier and column 0 is
            // not beyond column 1; the cell (0,2) is earlier too, but column 2 is new, so it
            // starts a block to the right.
            if (!cells.isEmpty() && std::pair(row, column) < cells.last() && column <= rightmost)
                faults << names.last() + " > " + widget->objectName();
            // Updated after the comparison: done before it, the new column would already count as
            // seen, and every block to the right would be reported as a fault.
            rightmost = std::max(rightmost, column);
            cells << std::pair(row, column);
            names << widget->objectName();
        }
    }
    return faults.join(QStringLiteral("; "));
}

} // namespace

// How every screen behaves at the keyboard and on the desktop, whatever its fields.
class ScreenHabitsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also when a check has failed
    // and returned early, so no screen is left open for the next row.
    void cleanup() { Ui::closeAll(); }

    // Every screen of the catalogue shows whole on the desktop, below the main window's menu:
    // the window within the available area, the buttons at its foot in view; what does not fit
    // scrolls.
    void everyScreenShowsWhole()
    {
        WorkFolder folder;
        MessageLog log;
        log.answerEvery(false);
        QWidget *main = Ui::open("Inizio");
        QVERIFY(main && QTest::qWaitForWindowExposed(main));
        // Measured once, on the screen that shows the main window. The main window stays open
        // during the loop, so the others are checked in its presence, as in daily use.
        const QRect area = main->screen()->availableGeometry();
        const QStringList names = Screens::names();
        // A catalogue that came back empty or much too short would let the loop pass with little
        // or nothing checked.
        QVERIFY(names.size() > 40);
        for (const QString &name : names) {
            if (name == "Inizio")
                continue;
            QPointer<QWidget> screen = Ui::open(name);
            QVERIFY2(screen && QTest::qWaitForWindowExposed(screen), qPrintable(name));
            const QString fault = cutOff(screen, area);
            QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
            screen->close();
            // A screen that deletes itself on closing does so through a deferred event. Delivering
            // it here removes the screen before the next is opened, without waiting for a later
            // turn of the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Messages shown while this screen opened are dropped, so they do not pile up over the
            // whole catalogue.
            log.clear();
        }
    }

    void everyScreenShowsWholeAtEveryScale_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("100% at 1024x768") << "1" << 1024 << 768;
        QTest::newRow("150% at 1920x1080") << "1.5" << 1920 << 1080;
        QTest::newRow("200% at 1920x1080") << "2" << 1920 << 1080;
    }
    void everyScreenShowsWholeAtEveryScale()
    {
        QFETCH(QString, scale);
        QFETCH(int, width);
        QFETCH(int, height);
        // Names the plain test and not this data-driven one, so the second program does not start
        // further programs. What comes back is the whole failure report, shown as the message of
        // this row.
        const QString output = runAtScale("everyScreenShowsWhole", scale, width, height);
        QVERIFY2(output.isEmpty(), qPrintable(output));
    }

    // Tab goes along the rows of every screen's fields, left to right, top to bottom.
    void tabFollowsTheRows()
    {
        WorkFolder folder;
        MessageLog log;
        log.answerEvery(false);
        for (const QString &name : Screens::names()) {
            if (name == "Inizio")
                continue;
            QPointer<QWidget> screen = Ui::open(name);
            // Being exposed is enough here: no key is pressed, and the Tab order is read from the
            // focus chain, which exists whether or not the window is active.
            QVERIFY2(screen && QTest::qWaitForWindowExposed(screen), qPrintable(name));
            const QString fault = tabAgainstTheRows(screen);
            QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
            screen->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            log.clear();
        }
    }

    // The client entry opens ready for the surname: typed at once, with Tab between the
    // values, each lands in its own box.
    void typingStartsInTheFirstBox()
    {
        WorkFolder folder;
        QWidget *screen = openActive("InserimentoA");
        QVERIFY(screen);
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit *>("Text1"));
        for (const char *typed : {"Rossi", "Maria", "Bologna"}) {
            // The keys go to whatever has the focus, not to a box found by name. If the screen
            // opened on another box, or Tab went elsewhere, the values would land in the wrong
            // places and the comparisons below would fail.
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(Ui::text(screen, "Text1"), QString("Rossi"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Bologna"));
        // Three values mean three Tab presses: from Text1 past Text2 and Text3 to the fourth box.
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit *>("Text4"));
    }

    // Looks at the words Qt itself supplies, by reading the context menu of a plain line box.
    // Since the translation is looked up when the menu is made, Italian has to be in use before
    // that.
    void qtSpeaksItalian()
    {
        QVERIFY2(Language::useItalian(), "qtbase_it.qm could not be loaded");
        QCOMPARE(QLocale().language(), QLocale::Italian);
        QLineEdit box(QStringLiteral("testo"));
        // The menu is handed over to the caller, so the smart pointer must delete it.
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList captions;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // An action's text may carry its shortcut after a tab character and an ampersand
            // before its access key. From "&Copia\tCtrl+C" the part before the tab is kept and the
            // ampersand removed, which leaves "Copia".
            captions << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        }
        QCOMPARE(captions, (QStringList{"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina",
                                        "Seleziona tutto"}));
    }

    // Boxes that the program fills while the user is elsewhere. QLineEdit::setText leaves the
    // cursor at the end, which would scroll a long value so that its beginning is out of sight;
    // the test requires the cursor at position 0 instead.
    void programTextShowsItsStart_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::newRow("fiscal code") << "LeggiAnagrafe"
                                     << "Text19";
        QTest::newRow("e-mail") << "LeggiAnagrafe"
                                << "Text13";
        QTest::newRow("invoice total") << "InserimentoS"
                                       << "Text11";
        QTest::newRow("owner's name") << "InserimentoP"
                                      << "Text8";
    }
    void programTextShowsItsStart()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *line = window->findChild<QLineEdit *>(box);
        QVERIFY(line);
        // The rule is about a box the user is not in, so a row naming the box that takes the focus
        // at opening is refused here.
        QVERIFY(!line->hasFocus());
        line->setText(QStringLiteral("NGMRA80A41F839X-ambulatorio.veterinario.zampa@example.it"));
        QCOMPARE(line->cursorPosition(), 0);
    }

    // The box that has the focus at opening, and a box entered with Tab, has its text selected:
    // typing replaces the preset "0".
    void typingReplacesThePresetText()
    {
        WorkFolder folder;
        QWidget *screen = openActive("InserimentoS");
        QVERIFY(screen);
        auto *visit = screen->findChild<QLineEdit *>("Text1");
        QCOMPARE(QApplication::focusWidget(), visit);
        QCOMPARE(visit->selectedText(), QString("0"));
        // With the preset selected, the first digit replaces it and the box reads "45". Without
        // the selection the "0" would stay beside the typed digits.
        QTest::keyClicks(visit, "45");
        QCOMPARE(visit->text(), QString("45"));

        // The second half repeats the check for a box reached by Tab, where it is the move of
        // focus, not the opening, that has to select the text.
        QTest::keyClick(visit, Qt::Key_Tab);
        auto *vaccines = screen->findChild<QLineEdit *>("Text2");
        QCOMPARE(QApplication::focusWidget(), vaccines);
        QCOMPARE(vaccines->selectedText(), QString("0"));
        QTest::keyClicks(vaccines, "12,50");
        QCOMPARE(vaccines->text(), QString("12,50"));
    }

    // Walks once round the Tab order of each screen, from the box focused at opening until it
    // returns there. The names met on the way are then compared with the boxes one can type in, so
    // the test catches both a stop too many and a stop lost.
    void tabSkipsReadOnlyBoxes_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("invoice") << "InserimentoS";
        QTest::newRow("company invoice") << "InserimentoSG";
        QTest::newRow("record card") << "InserimetoSP";
        QTest::newRow("card history") << "StoricoSP";
        QTest::newRow("drug sale") << "InserimentoF";
        QTest::newRow("client look-up") << "LeggiAnagrafe";
        QTest::newRow("patient's story") << "StoriaP";
        QTest::newRow("appointments") << "Appuntamenti";
    }
    void tabSkipsReadOnlyBoxes()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        QStringList visited;
        QWidget *current = start;
        int readOnlyBoxes = 0;
        for (QWidget *box : window->findChildren<QWidget *>()) {
            if (!isReadOnlyBox(box))
                continue;
            ++readOnlyBoxes;
            // They look read-only: the background of the window, not of a box to type in.
            QCOMPARE(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window));
        }
        // A screen without read-only boxes would prove nothing here, so each row must name a
        // screen that has at least one.
        QVERIFY(readOnlyBoxes > 0);
        // The limit stops a Tab order that never returns to its start, for example one caught
        // between two boxes. The loop then ends with the focus elsewhere, and the comparison after
        // it fails.
        for (int presses = 0; presses < 200; ++presses) {
            QTest::keyClick(current, Qt::Key_Tab);
            current = QApplication::focusWidget();
            QVERIFY(current);
            // Tested before the name is recorded, so the starting box does not get into the list.
            // That is why the check of typable boxes leaves it out.
            if (current == start)
                break;
            QVERIFY2(!isReadOnlyBox(current), qPrintable(current->objectName()));
            visited << current->objectName();
        }
        QCOMPARE(current, start);
        // Every box one can type in is still a stop.
        for (QWidget *box : window->findChildren<QWidget *>()) {
            // The box inside a drop-down list or a date box is the list's own stop.
            const QObject *owner = box->parent();
            // Such an inner box passes its focus to the control around it, so the walk would
            // record the outer control's name. Counting the inner box would demand a stop that Tab
            // does not make.
            const bool typable = (qobject_cast<QLineEdit *>(box) && !owner->inherits("QComboBox") &&
                                  !owner->inherits("QAbstractSpinBox")) ||
                                 qobject_cast<QPlainTextEdit *>(box);
            // Tab also skips disabled and hidden boxes, so they are not expected among the stops.
            if (typable && !isReadOnlyBox(box) && box->isEnabled() && box->isVisible() &&
                box != start)
                QVERIFY2(visited.contains(box->objectName()), qPrintable(box->objectName()));
        }
    }

    // The message shows which search ran: the boxes are empty and no records are added, so a
    // search either asks for its missing value or finds nothing. The last three rows expect
    // silence, because Enter there must neither search nor do anything else that shows a message.
    void enterInASearchBoxSearches_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("client look-up") << "LeggiAnagrafe"
                                        << "Text2" << QStringList{"Error:ERRORE:Inserire Cognome"};
        QTest::newRow("patient's owner")
            << "InserimentoP"
            << "Text7" << QStringList{"Error:ERRORE:Inserire Cognome Cliente", "Beep"};
        QTest::newRow("record card")
            << "InserimetoSP"
            << "Text4" << QStringList{"Error:ERRORE:Inserire Nome Paziente", "Beep"};
        QTest::newRow("note list")
            << "Legginota"
            << "Text1" << QStringList{"Notice:Zampalog:Nessuna Nota trovata"};
        QTest::newRow("drug catalogue")
            << "CatalogoFarmaci"
            << "Text1" << QStringList{"Notice:Zampalog:Nessun Farmaco trovato"};
        QTest::newRow("REV lists")
            << "ElenchiREV"
            << "Text1" << QStringList{"Notice:Zampalog:Nessuna confezione consegnata nel periodo"};
        QTest::newRow("electronic invoice")
            << "FatturaElettronica"
            << "Text1" << QStringList{"Error:ERRORE:Inserire il Numero Fattura"};
        QTest::newRow("electronic invoice's year")
            << "FatturaElettronica"
            << "Text2" << QStringList{"Error:ERRORE:Inserire il Numero Fattura"};
        QTest::newRow("patient's story")
            << "StoriaP"
            << "Text1" << QStringList{"Error:ERRORE:Inserire Codice Paziente"};
        QTest::newRow("story's weight is no search box") << "StoriaP"
                                                         << "Text7" << QStringList();
        QTest::newRow("patient's name is no search box") << "InserimentoP"
                                                         << "Text1" << QStringList();
        QTest::newRow("screen without a search") << "InserimentoA"
                                                 << "Text1" << QStringList();
    }
    void enterInASearchBoxSearches()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QStringList, messages);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *line = window->findChild<QLineEdit *>(box);
        QVERIFY(line);
        line->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(log.takeSummary(), messages);
        // Enter must not have pressed a button that closes the screen, which an empty message list
        // alone would not reveal.
        QVERIFY(window->isVisible());
    }

    void escapeClosesTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("client entry") << "InserimentoA";
        QTest::newRow("record card") << "InserimetoSP";
        QTest::newRow("invoice") << "InserimentoS";
        QTest::newRow("note list") << "Legginota";
        QTest::newRow("consent") << "ProcedureDia";
        QTest::newRow("patient's story") << "StoriaP";
        QTest::newRow("drug catalogue") << "CatalogoFarmaci";
        QTest::newRow("drug stock") << "MagazzinoFarmaci";
        QTest::newRow("REV lists") << "ElenchiREV";
        QTest::newRow("prescription") << "Ricetta";
        QTest::newRow("users") << "Utenti";
        QTest::newRow("rights") << "Diritti";
        QTest::newRow("appointments") << "Appuntamenti";
        QTest::newRow("front desk's list") << "ListaAppuntamenti";
        QTest::newRow("activity log") << "RegistroAttivita";
    }
    void escapeClosesTheScreen()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Sent to the focused control, where a user's key press would arrive. If that control kept
        // the key for itself, the screen would stay open and the next check would fail.
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        // Nothing was typed, so closing must not ask about unsaved data.
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Typed data that is not saved is never dropped without a question, whichever way the
    // screen is closed; the question's default keeps the screen and what it holds.
    void typedDataIsNotDroppedSilently_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("closing");
        // Sixteen screens with one box each, tried with three ways of closing, make 48 rows, named
        // like "InserimentoA, Esc". The box must accept digits, since the test types "12" into it.
        const struct
        {
            const char *screen;
            const char *box;
        } screens[] = {{"InserimentoA", "Text1"},
                       {"InserimentoP", "Text1"},
                       {"InserimetoSP", "Text6"},
                       {"InserimentoF", "Text1"},
                       {"InserimentoS", "Text1"},
                       {"InserimentoSG", "Text3"},
                       {"InserisciNota", "Text2"},
                       {"Richiami", "Text5"},
                       {"PostaRichiami", "Text1"},
                       {"NotaDiCredito", "Text14"},
                       {"FatturaElettronica", "Text12"},
                       {"MagazzinoFarmaci", "Text1"},
                       {"Ricetta", "Text4"},
                       {"StoriaP", "Text7"},
                       {"CambiaPassword", "Text1"},
                       {"Appuntamenti", "Text6"}};
        for (const auto &row : screens) {
            for (const char *closing : {"Esc", "Esci", "window"})
                QTest::addRow("%s, %s", row.screen, closing) << row.screen << row.box << closing;
        }
    }
    void typedDataIsNotDroppedSilently()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, closing);
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> window = openActive(screen);
        QVERIFY(window);
        auto *typed = window->findChild<QWidget *>(box);
        QVERIFY(typed);
        typed->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(typed, "12");
        // Captures by reference, so the same function also closes the screen that is opened again
        // further down and put into the same pointer.
        const auto close = [&] {
            if (closing == "Esc")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (closing == "Esci")
                exitButton(window)->click();
            else
                window->close();
        };
        const QString question = "Confirmation:CONFERMA:Uscire senza salvare?";

        close();
        // The log has been given no answer yet, so this is the question's default. Exactly one
        // question may appear; a way of closing that asked twice would fail as well.
        QCOMPARE(log.takeSummary(), QStringList{question});
        QVERIFY(window->isVisible());
        // Looks for the digits anywhere in the box, because some boxes open with a preset text
        // that can remain beside what was typed.
        QVERIFY(Ui::text(window, box).contains("12"));

        // The answer is set before the second attempt, because the question is asked and answered
        // inside close(). This time the screen has to go, and its deferred deletion is delivered
        // so that the pointer can show it.
        log.answer(true);
        close();
        QCOMPARE(log.takeSummary(), QStringList{question});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());

        // Opened again and left as it opened, the screen closes at once.
        window = openActive(screen);
        QVERIFY(window);
        close();
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // A screen that has a "Salva" button and no checks of its own before closing: a save that
    // went through leaves nothing to ask; one refused keeps the question.
    void aRefusedSaveKeepsTheQuestion()
    {
        WorkFolder folder;
        MessageLog log;
        // The saving below writes settings, so these are directed to a file in the test's own
        // folder and not to the user's.
        Settings::useFile(folder.filePath("impostazioni.ini"));
        // Also runs when a check fails and returns early. As it is declared after the folder, it
        // is destroyed first, so the settings let go of the file while the folder still exists.
        const auto settingsFile = qScopeGuard([] { Settings::useFile(QString()); });
        QPointer<QWidget> window = openActive("PostaRichiami");
        QVERIFY(window);
        auto *port = window->findChild<QLineEdit *>("Text2");
        port->setFocus(Qt::MouseFocusReason);
        port->selectAll();
        // A port has to be a number, so this save is refused. The wording of the refusal is not
        // compared, only that there is a single message.
        QTest::keyClicks(port, "porta");
        window->findChild<QPushButton *>("Command1")->click();
        QCOMPARE(log.takeSummary().size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The refused save must not have marked the data as saved. The question appears and gets
        // its default answer, which leaves the screen open for the second attempt.
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Uscire senza salvare?"});
        QVERIFY(window->isVisible());

        // The refused text is still in the box; selecting it lets "587" replace it, where typing
        // alone would add to it.
        port->selectAll();
        QTest::keyClicks(port, "587");
        window->findChild<QPushButton *>("Command1")->click();
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // With the accepted save nothing is left to lose, so the same key closes the screen
        // without a question.
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // Screens where nothing is saved close at once, whatever was typed.
    void screensWithoutDataToSaveCloseAtOnce_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::newRow("client search") << "LeggiAnagrafe"
                                       << "Text2";
        QTest::newRow("modification's search") << "ModificaA"
                                               << "Text7";
        QTest::newRow("note list") << "Legginota"
                                   << "Text1";
        // An empty box name stands for whatever has the focus when the screen opens.
        QTest::newRow("consent") << "ProcedureDia"
                                 << "";
        QTest::newRow("invoice cancellation") << "CancellaSperS"
                                              << "Text7";
        QTest::newRow("drug catalogue") << "CatalogoFarmaci"
                                        << "Text1";
        QTest::newRow("REV lists") << "ElenchiREV"
                                   << "Text1";
        QTest::newRow("front desk's list") << "ListaAppuntamenti"
                                           << "Text1";
    }
    void screensWithoutDataToSaveCloseAtOnce()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> window = openActive(screen);
        QVERIFY(window);
        // The focused widget is a valid target only because openActive has waited for the window
        // to become active.
        QWidget *typed =
            box.isEmpty() ? QApplication::focusWidget() : window->findChild<QWidget *>(box);
        QVERIFY(typed);
        typed->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(typed, "12");
        QTest::keyClick(typed, Qt::Key_Escape);
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // After a save the screen holds nothing unsaved until the user types again.
    void savedDataClosesAtOnce()
    {
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> window = openActive("InserisciNota");
        QVERIFY(window);
        Ui::setText(window, "Text1", "21/12/26");
        // Typed with key events, as a user would, so the screen has unsaved data before the save.
        // Otherwise closing without a question would say nothing about saving.
        QTest::keyClicks(QApplication::focusWidget(), "Richiamo");
        Ui::click(window, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // A multi-line box holds at most 65,535 characters: a longer paste is cut, with a notice.
    // Whatever way a huge text comes in (the keyboard, the context menu's "Incolla", a drop),
    // the box takes what it can hold before laying it out, and says so.
    void aHugePasteIsCut_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("way");
        // Three ways for two boxes make six rows. Each takes its own route into the box, so a
        // limit applied to the keyboard shortcut alone would fail in the rows for the menu and the
        // drop.
        for (const char *way : {"keyboard", "menu", "drop"}) {
            QTest::addRow("record card, %s", way) << "InserimetoSP"
                                                  << "Text6" << way;
            QTest::addRow("note, %s", way) << "InserisciNota"
                                           << "Text2" << way;
        }
    }
    void aHugePasteIsCut()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, way);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *multi = window->findChild<QPlainTextEdit *>(box);
        QVERIFY(multi);
        multi->setFocus(Qt::MouseFocusReason);
        multi->selectAll();
        // Leaves exactly these seven characters in the box with the cursor after them. The paste
        // then has room for 65,535 - 7 = 65,528 of the 1,048,576 letters offered.
        QTest::keyClicks(multi, "Inizio ");
        const QString huge(1 << 20, QLatin1Char('x'));
        QApplication::clipboard()->setText(huge);
        const auto paste = [&] {
            if (way == "keyboard") {
                QTest::keyClick(multi, Qt::Key_V, Qt::ControlModifier);
            } else if (way == "menu") {
                std::unique_ptr<QMenu> menu(multi->createStandardContextMenu());
                for (QAction *action : menu->actions()) {
                    // Qt gives its standard paste action this object name. It stays the same in
                    // every language, while the caption is translated.
                    if (action->objectName() == "edit-paste")
                        action->trigger();
                }
            } else {
                // The drop carries its own data and does not read the clipboard. The object can
                // live on the stack because sendEvent returns only after the event has been
                // handled.
                QMimeData dropped;
                dropped.setText(huge);
                // The text cursor is still at the end, so dropping at its position adds the
                // letters after "Inizio ".
                const QPoint end = multi->cursorRect().center();
                QDragEnterEvent enter(end, Qt::CopyAction, &dropped, Qt::LeftButton,
                                      Qt::NoModifier);
                // A real drag enters before it drops, and both events go to the viewport, the part
                // of a scrolling text box that receives them.
                QApplication::sendEvent(multi->viewport(), &enter);
                QDropEvent drop(QPointF(end), Qt::CopyAction, &dropped, Qt::LeftButton,
                                Qt::NoModifier);
                QApplication::sendEvent(multi->viewport(), &drop);
            }
        };
        paste();
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Il testo supera i 65.535 caratteri che la casella "
                             "può contenere: la parte in più non è stata inserita."});
        const QString text = multi->toPlainText();
        QCOMPARE(text.size(), 65535);
        // The beginning must survive: it is the pasted part that is cut, not the text that was
        // already there.
        QVERIFY2(text.startsWith("Inizio xxx"), qPrintable(text.left(20)));

        // Full, the box takes no more, and says so.
        paste();
        QCOMPARE(log.takeSummary().size(), 1);
        QCOMPARE(multi->toPlainText().size(), 65535);
        // The clipboard is shared by the whole program, so the megabyte would otherwise stay there
        // for later tests to paste.
        QApplication::clipboard()->clear();
    }

    // A double click on a list's row, or Enter on it, does what the detail button does.
    void aRowOpensItsDetail_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("enter");
        for (const char *screen : {"ModificaA", "CancellaA"}) {
            QTest::addRow("%s, double click", screen) << screen << false;
            QTest::addRow("%s, Enter", screen) << screen << true;
        }
    }
    void aRowOpensItsDetail()
    {
        QFETCH(QString, screen);
        QFETCH(bool, enter);
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Rossi", "Anna", {{"citta", "Pisa"}});
        // Both clients share the surname and differ in first name and city. The search asks for
        // Bruno, so "Lucca" in the detail shows that the line opened is the one found.
        Fixtures::client("Rossi", "Bruno", {{"citta", "Lucca"}});
        QWidget *window = openActive(screen);
        QVERIFY(window);
        Ui::setText(window, "Text7", "Rossi");
        Ui::setText(window, "Text8", "Bruno");
        Ui::click(window, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        auto *list = window->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QVERIFY(list->model()->rowCount() > 0);
        // The city is still empty after the search, so its later value can only come from opening
        // the row.
        QCOMPARE(Ui::text(window, "Text3"), QString());
        // The second column is used on purpose: the whole line has to respond, not just its first
        // cell.
        const QModelIndex row = list->model()->index(0, 1);
        const QPoint centre = list->visualRect(row).center();
        if (enter) {
            list->setFocus(Qt::MouseFocusReason);
            list->setCurrentIndex(row);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // A real double click begins with a single press, which chooses the line. The
            // positions are in the viewport's coordinates, so the events go there and not to the
            // list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        }
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(window, "Text3"), QString("Lucca"));
    }

    // One failure, one message: a save refused by a database that cannot be written, or a
    // screen that cannot read its list, says so once.
    void aFailureShowsOneMessage_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("typed"); // box, text, box, text...
        QTest::addColumn<QString>("button");    // empty: the screen's opening
        QTest::addColumn<bool>("unopenable");
        QTest::newRow("client entry, read-only")
            << "InserimentoA"
            << QStringList{"Text1", "Rossi", "Text2", "Mario", "Text19", "RSSMRA85T10A562S"}
            << "Command1" << false;
        // Two buttons separated by a comma are clicked in order. The earlier one prepares the
        // screen with the owner typed in Text7 and Text8, and the last one is the save whose
        // failure is being tested.
        QTest::newRow("drug sale, read-only")
            << "InserimentoF" << QStringList{"Text1", "Amoxicillina", "Text2", "2",
                                             "Text7", "Bianchi",      "Text8", "Anna"}
            << "Command3,Command1" << false;
        QTest::newRow("client list, unopenable") << "ListaA" << QStringList() << "" << true;
        QTest::newRow("client entry, unopenable")
            << "InserimentoA"
            << QStringList{"Text1", "Rossi", "Text2", "Mario", "Text19", "RSSMRA85T10A562S"}
            << "Command1" << true;
    }
    void aFailureShowsOneMessage()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, typed);
        QFETCH(QString, button);
        QFETCH(bool, unopenable);
        // The failures are made by changing the database file itself, which has no effect when the
        // tests run against a server.
        if (TestDb::onServer())
            QSKIP("about the database file");
        WorkFolder folder;
        // This is the owner that the drug sale row looks up. It is stored before the file is
        // changed, since no record can be added afterwards.
        Fixtures::client("Bianchi", "Anna");
        Ui::closeAll();
        const QString file = DatabaseFile::path();
        if (unopenable) {
            QVERIFY(QFile::rename(file, file + ".via"));
            // A directory takes the place of the file. If the file were merely absent, opening the
            // database could create a new one and no failure would occur.
            QVERIFY(QDir().mkdir(file));
        } else {
            // The owner may still read the file, so screens open and look-ups work, and only
            // writing fails.
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        }
        // Undoes the change even when a check returns early, and before the folder, declared
        // earlier, is destroyed. The directory has to be removed first, because the original file
        // needs its name back.
        const auto restore = qScopeGuard([file, unopenable] {
            if (unopenable) {
                QDir().rmdir(file);
                QFile::rename(file + ".via", file);
            } else {
                QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        });
        MessageLog log;
        QWidget *window = Ui::open(screen);
        QVERIFY(window);
        // Takes the list in pairs: item 0 names a box and item 1 is its text, then items 2 and 3,
        // and so on. An empty list types nothing.
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            Ui::setText(window, typed[i], typed[i + 1]);
        if (!button.isEmpty()) {
            const QStringList buttons = button.split(',');
            for (qsizetype i = 0; i + 1 < buttons.size(); ++i)
                Ui::click(window, buttons[i]);
            // With an unopenable file the log is kept, so a message from the opening or an earlier
            // button counts together with that of the save, and the total must still be one.
            if (!unopenable)
                log.clear(); // reading still works: only the save is refused
            Ui::click(window, buttons.last());
        }
        const QStringList messages = log.takeSummary();
        // Covers silence as well as repetition: zero messages fail just as two do. The joined list
        // shows what was said.
        QVERIFY2(messages.size() == 1, qPrintable(messages.join("\n")));
        QVERIFY2(messages.first().startsWith("Error:ERRORE:"), qPrintable(messages.first()));
    }

    // A codice fiscale, an e-mail address or a street address shows whole while typed: the box
    // is wide enough for a usual value.
    void usualValuesShowWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        // M and W are the widest capitals in proportional fonts, so this value of 16 characters
        // needs more room than most of the same length.
        const QString taxCode = QStringLiteral("MWMWMM80M41W501M");
        const QString mail = QStringLiteral("ambulatorio.veterinario@esempio.it");
        const QString address = QStringLiteral("Via Vittorio Emanuele II, 123/B");
        QTest::newRow("client entry's codice fiscale") << "InserimentoA"
                                                       << "Text19" << taxCode;
        QTest::newRow("client entry's e-mail") << "InserimentoA"
                                               << "Text13" << mail;
        QTest::newRow("client entry's address") << "InserimentoA"
                                                << "Text6" << address;
        QTest::newRow("client detail's codice fiscale") << "LeggiAnagrafe"
                                                        << "Text19" << taxCode;
        QTest::newRow("client detail's e-mail") << "LeggiAnagrafe"
                                                << "Text13" << mail;
        QTest::newRow("client modification's codice fiscale") << "ModificaA"
                                                              << "Text19" << taxCode;
        QTest::newRow("client modification's e-mail") << "ModificaA"
                                                      << "Text14" << mail;
        QTest::newRow("client modification's address") << "ModificaA"
                                                       << "Text6" << address;
        QTest::newRow("studio's codice fiscale") << "DatiFiscaliStudio"
                                                 << "Text4" << taxCode;
        QTest::newRow("studio's address") << "DatiFiscaliStudio"
                                          << "Text5" << address;
        QTest::newRow("microchip certificate's codice fiscale") << "AttestatoMicrochip"
                                                                << "Text19" << taxCode;
        QTest::newRow("estimate's codice fiscale") << "Preventivo"
                                                   << "Text15" << taxCode;
        QTest::newRow("rabies certificate's address") << "CertRabbia"
                                                      << "Text7" << address;
    }
    void usualValuesShowWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, value);
        WorkFolder folder;
        MessageLog log;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *line = window->findChild<QLineEdit *>(box);
        QVERIFY(line);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, value);
        // Checked before measuring: a box that cut or changed the text would make the positions
        // below meaningless.
        QCOMPARE(line->text(), value);
        // Typed to its end, the box still shows the value's first letter, and from there the
        // last one.
        QCOMPARE(line->cursorPositionAt(QPoint(line->width() / 50, line->height() / 2)), 0);
        line->setCursorPosition(0);
        // Now from the other side: a point four pixels from the right edge must already lie past
        // the last letter. For a codice fiscale the position is then 16; a smaller number would
        // mean that letters are hidden beyond the edge.
        QCOMPARE(line->cursorPositionAt(QPoint(line->width() - 4, line->height() / 2)),
                 int(value.size()));
        log.clear();
    }

    // A list screen opens showing its columns at their given widths, unless the desktop is too
    // narrow: then it takes the desktop's width.
    void listsShowTheirColumns_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("client detail") << "LeggiAnagrafe";
        QTest::newRow("client modification") << "ModificaA";
        QTest::newRow("client deletion") << "CancellaA";
        QTest::newRow("note list") << "Legginota";
        QTest::newRow("patient search") << "RicercaP";
        QTest::newRow("card history") << "StoricoSP";
        QTest::newRow("patient's story") << "StoriaP";
        QTest::newRow("drug catalogue") << "CatalogoFarmaci";
        QTest::newRow("drug stock") << "MagazzinoFarmaci";
        QTest::newRow("REV lists") << "ElenchiREV";
        QTest::newRow("prescription") << "Ricetta";
        QTest::newRow("users") << "Utenti";
        QTest::newRow("rights") << "Diritti";
        QTest::newRow("front desk's list") << "ListaAppuntamenti";
        QTest::newRow("activity log") << "RegistroAttivita";
    }
    void listsShowTheirColumns()
    {
        QFETCH(QString, screen);
        WorkFolder folder;
        QWidget *window = openActive(screen);
        QVERIFY(window);
        auto *list = window->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        // Every heading shows whole ("Data Inserimento nota"), and no column is narrower than
        // given.
        const auto *model = list->model();
        for (int i = 0; i < model->columnCount(); ++i) {
            const QString heading = model->headerData(i, Qt::Horizontal).toString();
            const int size = list->header()->sectionSize(i);
            // A hidden column has size 0 and shows no heading, so there is nothing to measure.
            if (size == 0)
                continue;
            // Strictly wider than the text in the heading's own font, so a column that matches the
            // text to the pixel is still refused.
            QVERIFY2(size > list->header()->fontMetrics().horizontalAdvance(heading),
                     qPrintable(QStringLiteral("\"%1\" in %2 pixels").arg(heading).arg(size)));
        }
        const int desktop = window->screen()->availableGeometry().width();
        // The header's length is the sum of all its column widths. The viewport is what the list
        // can really show, without its frame and vertical scroll bar.
        const bool fits = list->viewport()->width() >= list->header()->length();
        // A list too narrow for its columns is accepted only in a window about as wide as the
        // desktop, with 16 pixels of allowance: on a desktop 1024 pixels wide the frame must
        // measure at least 1008.
        QVERIFY2(fits || window->frameGeometry().width() >= desktop - 16,
                 qPrintable(QStringLiteral("list %1 of %2 pixels in a window %3 wide")
                                .arg(list->viewport()->width())
                                .arg(list->header()->length())
                                .arg(window->width())));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the code that moc generates for it is
// included at the end, where the class is already complete.
ZAMPALOG_TEST(ScreenHabitsTest)
#include "ScreenHabitsTest.moc"
