#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

class MainMenuTest : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::addColumn<int>("points");
        QTest::newRow("usual font") << 0;
        QTest::newRow("large font") << 14;
    }
    void everyMenuShowsInTheBar()
    {
        QFETCH(int, points);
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
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QMenuBar *bar = main->menuBar();
        QCOMPARE(bar->actions().size(), 11);
        for (QAction *menu : bar->actions()) {
            const QRect place = bar->actionGeometry(menu);
            QVERIFY2(!place.isEmpty() && bar->rect().contains(place),
                     qPrintable(menu->objectName()));
        }
        const auto *more = bar->findChild<QWidget *>("qt_menubar_ext_button");
        QVERIFY(!more || !more->isVisible());
        // The panel keeps its place inside the wider window.
        QVERIFY(main->centralWidget()->rect().contains(
            main->findChild<QWidget *>("Frame1")->geometry()));
    }

    void commandsEnabledExactlyWhenTheirScreenExists()
    {
        WorkFolder folder;
        QWidget *main = Ui::open("Inizio");
        QVERIFY(!main->findChild<QAction *>("mnuElimina")->isEnabled());
        QVERIFY(!main->findChild<QAction *>("mnufarma")->isEnabled());
        QVERIFY(main->findChild<QAction *>("MnuEsci")->isEnabled());
        QVERIFY(main->findChild<QAction *>("mnuInserisciA")->isEnabled());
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Screens::find("InserimentoA"));
        QWidget *again = Ui::open("InserimentoA");
        QCOMPARE(Ui::text(again, "Text1"), QString());
    }

    // Screens open below the main window's menu bar, each one a step further, within the
    // desktop: a wide list never covers the menu.
    void screensOpenBelowTheMenuCascaded()
    {
        WorkFolder folder;
        auto *main = qobject_cast<QMainWindow *>(Ui::open("Inizio"));
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const int menuBottom =
            main->menuBar()->mapToGlobal(QPoint(0, main->menuBar()->height())).y();
        const QRect area = main->screen()->availableGeometry();
        QList<QWidget *> screens;
        for (const char *name : {"ListaS", "Legginota", "InserimentoA"}) {
            QWidget *screen = Ui::open(name);
            QVERIFY(QTest::qWaitForWindowExposed(screen));
            screens << screen;
            QVERIFY2(screen->frameGeometry().top() >= menuBottom,
                     qPrintable(QStringLiteral("%1 at %2, menu ends at %3")
                                    .arg(name)
                                    .arg(screen->frameGeometry().top())
                                    .arg(menuBottom)));
            QVERIFY(area.contains(screen->geometry()));
        }
        QVERIFY(screens[1]->pos() != screens[0]->pos());
        QVERIFY(screens[2]->pos() != screens[1]->pos());
    }

    void closingTheMainWindowClosesEveryScreen()
    {
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> main = Ui::open("Inizio");
        QPointer<QWidget> client = Ui::open("InserimentoA");
        QPointer<QWidget> agenda = Ui::open("Agenda");
        QPointer<QWidget> note = Ui::open("InserisciNota");
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QTest::keyClicks(note->findChild<QWidget *>("Text2"), "Richiamo");
        QTest::keyClicks(client->findChild<QWidget *>("Text1"), "Rossi");

        // Two screens hold typed data: one question; "No" keeps everything open.
        main->close();
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Uscire senza salvare?"});
        for (const QPointer<QWidget> &window : {main, client, agenda, note})
            QVERIFY(window && window->isVisible());

        log.answer(true);
        main->close();
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Uscire senza salvare?"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget> &window : {main, client, agenda, note})
            QVERIFY(window.isNull());
    }

    void closingTheMainWindowWithNothingTypedAsksNothing()
    {
        WorkFolder folder;
        MessageLog log;
        QPointer<QWidget> main = Ui::open("Inizio");
        QPointer<QWidget> agenda = Ui::open("Agenda");
        QPointer<QWidget> client = Ui::open("InserimentoA");
        main->close();
        QCOMPARE(log.takeSummary(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.isNull());
        QVERIFY(agenda.isNull());
        QVERIFY(client.isNull());
    }

    void unknownScreenIsNull() { QVERIFY(!Screens::open("NoSuchScreen")); }
};

ZAMPALOG_TEST(MainMenuTest)
#include "MainMenuTest.moc"
