/*
 * These tests cover the main window and the screens opened from it: the menus and their texts,
 * where windows are placed, and what closing them asks and deletes. Most open screens by name with
 * Ui::open inside a WorkFolder of their own and look up widgets by object name. Two others,
 * everyMenuShowsAtEveryScale and underAWindowManager, open nothing themselves. They run tests of
 * this same class again in a child process, because scale and platform must be settled before
 * QApplication exists, and then judge the child's result and output. ManagedDesktop provides the
 * display and window manager for the second of them.
 */
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/Probe.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>

namespace {

// How long a window may take to be shown: a window manager on a busy machine may take longer
// than Qt Test's usual 5 seconds to map it.
constexpr int ExposeWait = 20000;

// A desktop of the test's own under a real window manager: Xvfb on a free display, with
// openbox (Debian's) managing its windows, so that windows get their frames as on a clinic's
// desk. Both stop when the object goes, even when the test failed.
class ManagedDesktop
{
public:
    ManagedDesktop() = default;
    ~ManagedDesktop()
    {
        // The window manager goes first because it is a client of the server. Each process has 5
        // seconds to end after terminate() and is then killed. One that was never started, as when
        // start() returned early, is skipped.
        for (QProcess *process : {&m_manager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    }
    ManagedDesktop(const ManagedDesktop &) = delete;
    ManagedDesktop &operator=(const ManagedDesktop &) = delete;

    // Empty when the desktop is ready, else what went wrong.
    QString start(int width, int height)
    {
        // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard
        // output, so runs side by side need not agree on one. The screen argument becomes, for
        // example, 1024x768x24, where 24 is the colour depth.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(width).arg(height), "-nolisten", "tcp"});
        if (!m_server.waitForStarted(10000))
            return "Xvfb did not start: " + m_server.errorString();
        QByteArray number;
        // The number can arrive in pieces, so reading goes on until the line end. The wait returns
        // false after 10 seconds without output or when Xvfb ends, and the test after the loop
        // tells the two outcomes apart.
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n'))
            return QStringLiteral("Xvfb gave no display");
        // Output of "99" and a line end becomes ":99", the form DISPLAY takes.
        m_display = ":" + QString::fromLatin1(number.trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The change is made in a copy of the environment, so the display of the running test
        // program stays as it was.
        environment.insert("DISPLAY", m_display);
        m_manager.setProcessEnvironment(environment);
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start("openbox", {"--sm-disable"});
        // This only shows that the process runs. Whether openbox already manages the screen is
        // found out by the loop below.
        if (!m_manager.waitForStarted(10000))
            return "openbox did not start: " + m_manager.errorString();
        // openbox sets its check window on the root window once it manages the screen.
        for (int tries = 0; tries < 100; ++tries) {
            // A new xprop is run for each try, as a QProcess reports on one run only. It prints
            // "window id" once the property is set. The pauses alone add up to 100 * 50 ms = 5
            // seconds before giving up, and an xprop that cannot run ends in the same message.
            QProcess probe;
            probe.setProcessEnvironment(environment);
            probe.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            probe.waitForFinished(5000);
            if (probe.readAllStandardOutput().contains("window id"))
                return {};
            QThread::msleep(50);
        }
        return QStringLiteral("openbox did not take the screen");
    }
    // Empty until start() has read the number from Xvfb, so it is to be used only after start()
    // has returned an empty string.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};

} // namespace

// There is no init here: every test that opens a screen declares its own WorkFolder ahead of the
// first Ui::open.
class MainMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // Names and texts are compared as whole lists, so a missing, added or moved menu fails the
    // test. Texts must match character for character, down to the double blank in "Cerca
    // Cliente", so a change to a menu's text has to be made here too.
    void menuBarInOrder()
    {
        WorkFolder folder;
        auto *main = qobject_cast<QMainWindow *>(Ui::open("Inizio"));
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QString("Gestione Clinica Veterinaria"));
        QStringList menus;
        for (QAction *menu : main->menuBar()->actions())
            menus << menu->objectName() + "=" + menu->text();
        QCOMPARE(menus,
                 (QStringList{"mnuAnagrafe=&Anagrafe", "mnuPazienti=&Pazienti",
                              "mnuSchedapaz=&Schede Paziente", "mnuFarmaci=&Farmaci",
                              "mnuClinica=&Gestione Clinica", "nmuFatture=&Fatture",
                              "mnucertificati=&Certficati e Consensi", "mnureferti=&Referti",
                              "mnuPreventivo=&Preventivi", "mnuagenda=&Agenda", "MnuQuit=&Quit"}));
        QStringList anagrafe;
        for (QAction *command : main->findChild<QMenu *>("mnuAnagrafe")->actions())
            anagrafe << command->objectName() + "=" + command->text();
        QCOMPARE(anagrafe,
                 (QStringList{"mnuInserisciA=&Inserimento Cliente", "mnuCercaA=&Cerca  Cliente",
                              "mnuEliminaA=&Elimina Cliente", "mnuModificaA=&Modifica Cliente",
                              "mnuListaA=&Lista Clienti"}));
        QCOMPARE(main->findChild<QAction *>("mnuinsrefertEU")->text(),
                 QString("&Inserimeto Referto Esame Urine"));
        QCOMPARE(main->findChild<QAction *>("mnuricfanum")->text(),
                 QString("&Ricerca Fatura per Numero"));
        QCOMPARE(main->findChild<QLabel *>("lblProductName")->text(), QString("Zampalog"));
        QCOMPARE(main->findChild<QLabel *>("lblWarning")->text(), QString("SW in Beta Version"));
    }

    // At its opening size the window shows every menu in the bar, none behind the extension
    // button, whatever the font.
    void everyMenuShowsInTheBar_data()
    {
        // A size of 0 stands for leaving the application's font alone.
        QTest::addColumn<int>("points");
        QTest::newRow("usual font") << 0;
        QTest::newRow("large font") << 14;
    }
    void everyMenuShowsInTheBar()
    {
        QFETCH(int, points);
        // The font belongs to the whole application, and a failed QVERIFY returns at once. The
        // guard puts the font back on every way out, so later tests are not run in the large one.
        // It holds a reference to this copy, which must therefore be declared before it.
        const QFont usual = QApplication::font();
        const auto restore = qScopeGuard([&usual] { QApplication::setFont(usual); });
        if (points > 0) {
            QFont large = usual;
            large.setPointSize(points);
            QApplication::setFont(large);
        }
        WorkFolder folder;
        auto *main = qobject_cast<QMainWindow *>(Ui::open("Inizio"));
        QVERIFY(main);
        // Sizes and places are read only after the window is exposed, when its layout has been
        // done.
        QVERIFY(QTest::qWaitForWindowExposed(main, ExposeWait));
        QMenuBar *bar = main->menuBar();
        // The count matches the list in menuBarInOrder. It also keeps the loop below from passing
        // on a bar with no menus.
        QCOMPARE(bar->actions().size(), 11);
        for (QAction *menu : bar->actions()) {
            // An empty rectangle counts as a failure, just like one that reaches past the edge of
            // the bar. The message names the menu concerned.
            const QRect place = bar->actionGeometry(menu);
            QVERIFY2(!place.isEmpty() && bar->rect().contains(place),
                     qPrintable(menu->objectName()));
        }
        // This is the object name Qt itself gives the extension button. Having no such button
        // passes, and so does a hidden one.
        const auto *more = bar->findChild<QWidget *>("qt_menubar_ext_button");
        QVERIFY(!more || !more->isVisible());
        // The panel keeps its place inside the wider window, and the window is within the
        // screen.
        QVERIFY(main->centralWidget()->rect().contains(
            main->findChild<QWidget *>("Frame1")->geometry()));
        const QRect area = main->screen()->availableGeometry();
        // frameGeometry() includes the window's frame, so the borders have to fit on the screen as
        // well.
        QVERIFY2(main->frameGeometry().width() <= area.width(),
                 qPrintable(QStringLiteral("window %1 px, screen %2 px")
                                .arg(main->frameGeometry().width())
                                .arg(area.width())));
        // The menus' own commands keep the usual font.
        QCOMPARE(main->findChild<QMenu *>("mnuAnagrafe")->font(), QApplication::font());
    }

    // Scaling is set before the program's QApplication exists: the check above runs again in a
    // program of its own, on a screen of the given size at each scale.
    void everyMenuShowsAtEveryScale_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("100% at 1024x768") << "1" << 1024 << 768;
        QTest::newRow("150% at 1024x768") << "1.5" << 1024 << 768;
        QTest::newRow("150% at 1280x1024") << "1.5" << 1280 << 1024;
        QTest::newRow("200% at 1280x1024") << "2" << 1280 << 1024;
        QTest::newRow("200% at 1920x1080") << "2" << 1920 << 1080;
    }
    void everyMenuShowsAtEveryScale()
    {
        QFETCH(QString, scale);
        QFETCH(int, width);
        QFETCH(int, height);
        const Probe::OffscreenDesktop desktop(width, height, scale);
        // A desktop that could not be prepared ends the test here with its own message, before a
        // child is started on it.
        QVERIFY2(desktop.problem().isEmpty(), qPrintable(desktop.problem()));
        const Probe::Run run =
            Probe::again(QStringLiteral("MainMenuTest"), QStringLiteral("everyMenuShowsInTheBar"),
                         desktop.environment(), 60000);
        const QString &output = run.output;
        QVERIFY2(run.passed, qPrintable(output));
        // A passing run is not enough, since a child that ran no rows would also have no failures.
        // Each row must appear with Qt Test's own PASS line, whose spacing the text here copies.
        for (const char *row : {"usual font", "large font"})
            QVERIFY2(
                output.contains(
                    QStringLiteral("PASS   : MainMenuTest::everyMenuShowsInTheBar(%1)").arg(row)),
                qPrintable(output));
    }

    // Under a real window manager, whose frames come after a window is shown: the screens open
    // below the menu, cascaded, within the desktop, and every menu shows in the bar, at 100%
    // and at 150%.
    void underAWindowManager_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("function");
        // Two functions with two setups each make four rows. The functions are given as text, so
        // renaming either slot means changing it here too, and the compiler will not say so. In
        // addRow, %% prints a single percent sign.
        for (const char *function : {"screensOpenBelowTheMenuCascaded", "everyMenuShowsInTheBar"}) {
            QTest::addRow("%s, 100%% at 1024x768", function) << "1" << 1024 << 768 << function;
            // At a scale of 1.5 this screen comes to 1280x720 in scaled units, since 1920 / 1.5 =
            // 1280 and 1080 / 1.5 = 720.
            QTest::addRow("%s, 150%% at 1920x1080", function) << "1.5" << 1920 << 1080 << function;
        }
    }
    void underAWindowManager()
    {
        QFETCH(QString, scale);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, function);
        // The desktop is a local object so that it lasts until the child has finished and is taken
        // down on every return, including that of a failed check.
        ManagedDesktop desktop;
        const QString problem = desktop.start(width, height);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QProcessEnvironment environment = Probe::scaled(scale);
        // Makes the child open real X11 windows on the new display, whatever platform this process
        // runs on.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", desktop.display());
        const Probe::Run run =
            Probe::again(QStringLiteral("MainMenuTest"), function, environment, 120000);
        const QString &output = run.output;
        QVERIFY2(run.passed, qPrintable(output));
        // The text stops at the opening bracket, so it fits a function without rows, which prints
        // "()", as well as one that prints a row's name there.
        QVERIFY2(output.contains(QStringLiteral("PASS   : MainMenuTest::%1(").arg(function)),
                 qPrintable(output));
    }

    void commandsEnabledExactlyWhenTheirScreenExists()
    {
        WorkFolder folder;
        QWidget *main = Ui::open("Inizio");
        QVERIFY(!main->findChild<QAction *>("mnuElimina")->isEnabled());
        QVERIFY(!main->findChild<QAction *>("mnufarma")->isEnabled());
        QVERIFY(main->findChild<QAction *>("MnuEsci")->isEnabled());
        QVERIFY(main->findChild<QAction *>("mnuInserisciA")->isEnabled());
        // Triggering the command shows that it really opens its screen. Screens::find only looks
        // for an open screen and does not create one, so it cannot make this check pass by itself.
        main->findChild<QAction *>("mnuInserisciA")->trigger();
        QVERIFY(Screens::find("InserimentoA"));
    }

    void oneInstancePerScreenKeepsItsContent()
    {
        WorkFolder folder;
        QWidget *first = Ui::open("InserimentoA");
        Ui::setText(first, "Text1", "Rossi");
        QWidget *second = Ui::open("InserimentoA");
        QCOMPARE(second, first);
        QCOMPARE(Ui::text(second, "Text1"), QString("Rossi"));
        // The equal pointers show only what the second open returned. Counting the top-level
        // windows also catches a second one that was made but not handed back.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *w) { return w->objectName() == "InserimentoA"; }),
                 1);
    }

    void reopeningAfterCloseStartsAfresh()
    {
        WorkFolder folder;
        QWidget *first = Ui::open("InserimentoA");
        Ui::setText(first, "Text1", "Rossi");
        first->close();
        // Closing leaves the deletion to a posted event, which this call carries out at once
        // because no event loop is running here. From this line on, first points to a deleted
        // window and must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Screens::find("InserimentoA"));
        QWidget *again = Ui::open("InserimentoA");
        // The content is checked and not the address, because a new window may be given the memory
        // of the old one.
        QCOMPARE(Ui::text(again, "Text1"), QString());
    }

    // Screens open below the main window's menu bar, each one a step further, within the
    // desktop: a wide list never covers the menu.
    void screensOpenBelowTheMenuCascaded()
    {
        WorkFolder folder;
        auto *main = qobject_cast<QMainWindow *>(Ui::open("Inizio"));
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main, ExposeWait));
        // The lower edge of the bar is turned into screen coordinates, the ones frameGeometry()
        // uses. It is taken after exposure, since a window manager may still place the window
        // until then.
        const int menuBottom =
            main->menuBar()->mapToGlobal(QPoint(0, main->menuBar()->height())).y();
        const QRect area = main->screen()->availableGeometry();
        QList<QWidget *> screens;
        for (const char *name : {"ListaS", "Legginota", "InserimentoA"}) {
            QWidget *screen = Ui::open(name);
            QVERIFY(QTest::qWaitForWindowExposed(screen, ExposeWait));
            screens << screen;
            // Under a window manager the frame comes after the window is shown, and the
            // screen takes its place again then.
            QTRY_VERIFY_WITH_TIMEOUT(screen->frameGeometry().top() >= menuBottom, 2000);
            // Repeats the condition just waited for in order to report the screen's name and the
            // two heights if it does not hold.
            QVERIFY2(screen->frameGeometry().top() >= menuBottom,
                     qPrintable(QStringLiteral("%1 at %2, menu ends at %3")
                                    .arg(name)
                                    .arg(screen->frameGeometry().top())
                                    .arg(menuBottom)));
            // geometry() leaves out the frame, so only the content of the screen has to lie within
            // the desktop.
            QVERIFY(area.contains(screen->geometry()));
        }
        // Neighbours only have to differ in position; neither the direction nor the length of the
        // step is fixed here.
        QVERIFY(screens[1]->pos() != screens[0]->pos());
        QVERIFY(screens[2]->pos() != screens[1]->pos());
    }

    void closingTheMainWindowClosesEveryScreen()
    {
        WorkFolder folder;
        MessageLog log;
        // A QPointer becomes null when its object is deleted. That lets the end of the test ask
        // whether each window is gone without touching freed memory.
        QPointer<QWidget> main = Ui::open("Inizio");
        QPointer<QWidget> client = Ui::open("InserimentoA");
        QPointer<QWidget> agenda = Ui::open("Agenda");
        QPointer<QWidget> note = Ui::open("InserisciNota");
        QVERIFY(QTest::qWaitForWindowExposed(note, ExposeWait));
        // Only these two screens receive keys. The agenda is open but untouched, so the question
        // must not name it.
        QTest::keyClicks(note->findChild<QWidget *>("Text2"), "Richiamo");
        QTest::keyClicks(client->findChild<QWidget *>("Text1"), "Rossi");

        // Two screens hold typed data: one question, naming them; "No" keeps everything open.
        const QString question = "Confirmation:CONFERMA:Dati non salvati nelle finestre "
                                 "\"Inserimento Anagrafe\" e \"Inserisci Nota del Giorno\". "
                                 "Uscire senza salvare?";
        // No answer has been set yet, and the log then answers "No". takeSummary() also empties
        // the log, so the comparison after the second close sees the second question alone.
        main->close();
        QCOMPARE(log.takeSummary(), QStringList{question});
        for (const QPointer<QWidget> &window : {main, client, agenda, note})
            QVERIFY(window && window->isVisible());

        // The answer has to be set before close(), because the question is asked and answered
        // within that call.
        log.answer(true);
        main->close();
        QCOMPARE(log.takeSummary(), QStringList{question});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget> &window : {main, client, agenda, note})
            QVERIFY(window.isNull());
    }

    // One screen with typed data is named alone.
    void closingTheMainWindowNamesTheScreen()
    {
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> main = Ui::open("Inizio");
        QPointer<QWidget> client = Ui::open("InserimentoA");
        QPointer<QWidget> agenda = Ui::open("Agenda");
        QVERIFY(QTest::qWaitForWindowExposed(client, ExposeWait));
        QTest::keyClicks(client->findChild<QWidget *>("Text1"), "Rossi");
        main->close();
        // With a single screen the wording changes to the singular, "nella finestra" in place of
        // "nelle finestre", and the untouched agenda is again left out.
        QCOMPARE(log.takeSummary(),
                 QStringList{"Confirmation:CONFERMA:Dati non salvati nella finestra \"Inserimento "
                             "Anagrafe\". Uscire senza salvare?"});
        // The question was answered "No" by default, so the main window and the screen with the
        // typed name both stay open.
        QVERIFY(main && main->isVisible() && client && client->isVisible());
    }

    void closingTheMainWindowWithNothingTypedAsksNothing()
    {
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> main = Ui::open("Inizio");
        QPointer<QWidget> agenda = Ui::open("Agenda");
        QPointer<QWidget> client = Ui::open("InserimentoA");
        main->close();
        // Screens that are merely open do not count as unsaved. The close goes through without a
        // question, and all three windows are deleted once the posted events are handled.
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.isNull());
        QVERIFY(agenda.isNull());
        QVERIFY(client.isNull());
    }

    // An unknown name gives a null pointer, so a caller that takes its names from elsewhere has to
    // check the result before using it.
    void unknownScreenIsNull() { QVERIFY(!Screens::open("NoSuchScreen")); }
};

// The class name is also passed as text to Probe::again in the tests above, so a new name has to
// be entered in both places.
ZAMPALOG_TEST(MainMenuTest)
#include "MainMenuTest.moc"
