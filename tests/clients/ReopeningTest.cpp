/*
 * Runs one scenario over a table of screens: open, type into a box, leave by the exit button, open
 * again at once, and only then let Qt delete the old widget. Each data row names the screen, its
 * exit button, a text box and the text that box holds at opening. QPointers follow both widgets,
 * because they turn null by themselves when the object is destroyed.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

// "Esci" and a new opening straight away, before the program gets back to its event loop: the
// screen opened is a new one, with the values of a first opening, and the old one goes away
// without taking the new one with it.
class ReopeningTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row; the second screen is still open then and must not be
    // found by the next row.
    void cleanup() { Ui::closeAll(); }

    void reopenedStraightAfterEsci_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("exitButton");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("atOpening");
        QTest::newRow("InserimentoA") << "InserimentoA"
                                      << "Command2"
                                      << "Text3"
                                      << "";
        QTest::newRow("LeggiAnagrafe") << "LeggiAnagrafe"
                                       << "Command3"
                                       << "Text1"
                                       << "";
        QTest::newRow("ModificaA") << "ModificaA"
                                   << "Command2"
                                   << "Text7"
                                   << "";
        QTest::newRow("CancellaA") << "CancellaA"
                                   << "Command2"
                                   << "Text7"
                                   << "";
        // This box opens with "0" instead of empty, so the typed text has to be replaced by that
        // value and not just cleared.
        QTest::newRow("InserimentoP") << "InserimentoP"
                                      << "Command2"
                                      << "Text5"
                                      << "0";
        QTest::newRow("RicercaP") << "RicercaP"
                                  << "Command3"
                                  << "Text2"
                                  << "";
        QTest::newRow("ModificaP") << "ModificaP"
                                   << "Command3"
                                   << "Text2"
                                   << "";
        QTest::newRow("CancellaP") << "CancellaP"
                                   << "Command2"
                                   << "Text1"
                                   << "";
        QTest::newRow("CancellaP2") << "CancellaP2"
                                    << "Command2"
                                    << "Text1"
                                    << "";
        QTest::newRow("InserimetoSP") << "InserimetoSP"
                                      << "Command2"
                                      << "Text8"
                                      << "0";
        QTest::newRow("StoricoSP") << "StoricoSP"
                                   << "Command2"
                                   << "Text7"
                                   << "";
        QTest::newRow("InserimentoF") << "InserimentoF"
                                      << "Command2"
                                      << "Text2"
                                      << "0";
        QTest::newRow("InserisciNota") << "InserisciNota"
                                       << "Command2"
                                       << "Text1"
                                       << "";
        // The box opens with the current day in short form, which is why the test fixes the day to
        // 13 December 2026.
        QTest::newRow("Legginota") << "Legginota"
                                   << "Command3"
                                   << "Text1"
                                   << "13/12/26";
    }
    void reopenedStraightAfterEsci()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, exitButton);
        QFETCH(QString, box);
        QFETCH(QString, atOpening);
        WorkFolder folder;
        // Set before the first opening, so that both openings see the same day.
        FixedDay day(QDate(2026, 12, 13));
        QPointer<QWidget> first = Ui::open(screenName);
        // Text that no screen opens with: finding it in the second screen would mean that the old
        // widget was shown again.
        Ui::setText(first, box, "typed before Esci");
        Ui::click(first, exitButton);
        // Only hidden so far: the old widget's deletion is left to the deferred event sent further
        // down.
        QVERIFY(!first->isVisible());

        QPointer<QWidget> second = Ui::open(screenName);
        QVERIFY(second != first);
        QVERIFY(second->isVisible());
        QCOMPARE(Ui::text(second, box), atOpening);

        // Deferred deletions normally wait for the event loop, which this test never enters, so
        // they are delivered by hand. This is the moment when the old screen could take the new
        // one with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        // Opening once more must give back the same widget: the old one's destruction has not made
        // the program forget the screen that is now open.
        QCOMPARE(Ui::open(screenName), second.data());
    }
};

ZAMPALOG_TEST(ReopeningTest)
#include "ReopeningTest.moc"
