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

    void closingTheMainWindowLeavesScreensOpen()
    {
        WorkFolder folder;
        QWidget *main = Ui::open("Inizio");
        QWidget *client = Ui::open("InserimentoA");
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Screens::find("Inizio"));
        QVERIFY(Screens::find("InserimentoA"));
        QVERIFY(client->isVisible());
    }

    void unknownScreenIsNull() { QVERIFY(!Screens::open("NoSuchScreen")); }
};

ZAMPALOG_TEST(MainMenuTest)
#include "MainMenuTest.moc"
