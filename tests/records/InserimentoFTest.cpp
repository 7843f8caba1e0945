/*
 * Drives the drug sale screen through its widgets, found by object name, and checks what stays in
 * the boxes, which messages are logged and which rows reach the Farmaci table. A search by surname
 * (Command3) puts the client's code in Text9, and a save (Command1) stores that code with the
 * sale. Clients therefore have to be inserted before the search is clicked. Reading the message
 * log also empties it, so each comparison covers what was logged since the previous reading.
 */
#include "Focus.h"

#include "support/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Because the class with Q_OBJECT is defined in a .cpp,
// the .moc include at the end is needed to link it.
class InserimentoFTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsDefaults()
    {
        WorkFolder folder;
        // The day is fixed before the screen opens, since Text3 takes its text on opening: 7 April
        // 2026 must read 07/04/26.
        FixedDay day(QDate(2026, 4, 7));
        QWidget *screen = Ui::open("InserimentoF");
        QCOMPARE(screen->windowTitle(), QString("Inserimento Farmaci"));
        const QList<std::pair<const char *, QString>> boxes = {
            {"Text1", ""},  {"Text2", "0"}, {"Text3", "07/04/26"}, {"Text4", "0"},
            {"Text10", ""}, {"Text7", ""},  {"Text8", ""},         {"Text9", ""},
        };
        for (const auto &[name, initial] : boxes) {
            auto *field = screen->findChild<QLineEdit *>(name);
            // QVERIFY2 leaves the slot on failure, so a missing box is reported by name and is not
            // dereferenced below.
            QVERIFY2(field, name);
            QCOMPARE(field->text(), initial);
            // Comparing two booleans checks both directions: Text9 and Text10 must be read-only,
            // and the other six boxes must accept typing.
            QCOMPARE(field->isReadOnly(), QString(name) == "Text10" || QString(name) == "Text9");
        }
        QStringList bold;
        QStringList labels;
        // Bold labels are gathered in the order findChildren returns them, and the whole list is
        // compared, so an extra bold label or a changed order fails the test. The remaining
        // captions are looked up by presence alone, wherever they stand.
        for (const QLabel *label : screen->findChildren<QLabel *>()) {
            labels << label->text();
            if (label->font().bold())
                bold << label->text();
        }
        QCOMPARE(bold, (QStringList{"Farmaci", "Dati Anagrafici Cliente"}));
        for (const char *label : {"Nome farmaco", "Quantità Venduta", "Data Vendita", "Prezzo",
                                  "Codice Farmaco", "Cognome", "Nome", "Codice Cliente"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Ricerca Soggetto"));
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Salva"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
    }

    // Each row leaves one thing wrong, so the message shows which check stopped the save. The
    // column names and types must match the QFETCH lines of the test.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("searchFirst");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A single space counts as no name. The client has been found and the quantity is filled,
        // so this check alone can stop the save.
        QTest::newRow("no drug") << " "
                                 << "1"
                                 << "Mario" << true << "Inserire il Nome farmaco"
                                 << "Text1";
        QTest::newRow("no quantity")
            << "Amoxicillina"
            << "  "
            << "Mario" << true << QString::fromUtf8("Inserire la Quantità Venduta") << "Text2";
        // The quantity "0", which is also what the box opens with, passes the quantity check: the
        // complaint is about the client.
        QTest::newRow("only the drug, fresh screen") << "Amoxicillina"
                                                     << "0"
                                                     << "" << false << "Ricercare il Cliente"
                                                     << "Text1";
        // Typing a first name by hand does not replace a search, because no client code has been
        // filled in.
        QTest::newRow("first name typed, no search") << "Amoxicillina"
                                                     << "0"
                                                     << "Mario" << false << "Ricercare il Cliente"
                                                     << "Text1";
        // Here the search has found Rossi, yet a blank first name is enough for the save to ask
        // for the client again.
        QTest::newRow("first name cleared after a search") << "Amoxicillina"
                                                           << "0"
                                                           << " " << true << "Ricercare il Cliente"
                                                           << "Text1";
    }
    void saveChecksInOrder()
    {
        QFETCH(QString, drug);
        QFETCH(QString, quantity);
        QFETCH(QString, firstName);
        QFETCH(bool, searchFirst);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::client("Rossi", "Mario");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        QVERIFY(activate(screen));
        // The search has to come before the row's values are written: a successful one fills Text8
        // with the stored first name, which would overwrite the blank that the last row needs.
        if (searchFirst) {
            Ui::setText(screen, "Text7", "Rossi");
            Ui::click(screen, "Command3");
        }
        Ui::setText(screen, "Text1", drug);
        Ui::setText(screen, "Text2", quantity);
        Ui::setText(screen, "Text8", firstName);
        // No row expects Text4, so parking the focus there proves that the save moved it to the
        // expected box.
        screen->findChild<QWidget *>("Text4")->setFocus();
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(focusName(), focus);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci").toInt(), 0);
    }

    // Two clients share the surname, and the first one inserted must be taken even though the
    // first name typed is that of the second. The search replaces Text8 with the name found.
    void searchTakesTheFirstClientOfThatSurname()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        const qint64 first = Fixtures::client("D_Angelo", "Maria");
        Fixtures::client("D_Angelo", "Luca");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        // The client is stored as D_Angelo, so the search has to ignore case and treat the
        // apostrophe as an underscore. The box keeps the typed form after a successful search.
        Ui::setText(screen, "Text7", "d'angelo");
        Ui::setText(screen, "Text8", "Luca");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(first));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text7"), QString("d'angelo"));

        Ui::setText(screen, "Text1", "Amoxicillina 250 mg");
        Ui::setText(screen, "Text2", " 2 ");
        Ui::setText(screen, "Text4", "12,50");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        const QList<QVariantMap> rows = TestDb::rows("SELECT * FROM Farmaci");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Nome_farmaco"].toString(), QString("Amoxicillina 250 mg"));
        // The quantity passes the number check with its spaces, and is stored with them: " 2 "
        // stays " 2 ". The price likewise keeps its comma.
        QCOMPARE(rows[0][QString::fromUtf8("quantità_venduta")].toString(), QString(" 2 "));
        QCOMPARE(rows[0]["data_vendita"].toString(), QString("07/04/26"));
        QCOMPARE(rows[0]["prezzo_di_vendita"].toString(), QString("12,50"));
        QCOMPARE(rows[0]["Codice_cliente"].toLongLong(), first);
        QCOMPARE(Ui::text(screen, "Text1"), QString("Amoxicillina 250 mg"));

        // The save leaves the boxes filled, so a second click stores the same sale again and the
        // client ends up with two rows.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci WHERE Codice_cliente = ?", {first})
                     .toInt(),
                 2);
    }

    void quantityAndPriceAreNumbers_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("quantity in letters")
            << "due"
            << "12,50"
            << "Quantità Venduta non valida: scrivere un numero, per esempio 2"
            << "Text2";
        QTest::newRow("price in letters") << "2"
                                          << "dodici"
                                          << "Prezzo non valido: scrivere un numero, per esempio "
                                             "12,50"
                                          << "Text4";
        // An empty message marks the row that must be saved: a decimal comma is accepted in the
        // quantity, and the price may be left empty. The focus column is not used for it.
        QTest::newRow("decimal quantity, no price") << "1,5"
                                                    << ""
                                                    << ""
                                                    << "";
    }
    // The client is found first, so that the number checks are what decides the result. A refused
    // row must give the error and a beep, move the focus to the faulty box and store nothing.
    void quantityAndPriceAreNumbers()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus check below needs this.
        screen->activateWindow();
        Ui::setText(screen, "Text7", "Rossi");
        Ui::setText(screen, "Text8", "Anna");
        Ui::click(screen, "Command3");
        Ui::setText(screen, "Text1", "Amoxicillina");
        Ui::setText(screen, "Text2", quantity);
        Ui::setText(screen, "Text4", price);
        Ui::click(screen, "Command1");
        // The accepted row ends here, after reading the quantity back as typed ("1,5"); the checks
        // below are for refusals.
        if (message.isEmpty()) {
            QCOMPARE(log.takeSummary(),
                     QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
            QCOMPARE(TestDb::scalar(QString::fromUtf8("SELECT quantità_venduta FROM Farmaci"))
                         .toString(),
                     quantity);
            return;
        }
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci").toInt(), 0);
    }

    void aFailedSearchKeepsTheEarlierClient()
    {
        WorkFolder folder;
        const qint64 earlier = Fixtures::client("Rossi", "Mario");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        Ui::setText(screen, "Text7", "Rossi");
        Ui::click(screen, "Command3");

        QStringList seen;
        // The sink notes the text of Text7 at the moment each message arrives, which a check after
        // the click could not show. It captures local variables by reference, so it is removed as
        // soon as the click is over.
        Messages::setSink([&](const Message &message) {
            seen << summary(message) + " | " + Ui::text(screen, "Text7");
        });
        Ui::setText(screen, "Text7", "Dell'Orto");
        Ui::click(screen, "Command3");
        Messages::setSink({});
        QCOMPARE(seen, (QStringList{"Notice:Zampalog:Nessun Cliente trovato | Dell_Orto",
                                    "Beep | Dell_Orto"}));
        // After a failed search the box keeps the stored form, with the underscore, whereas a
        // successful search leaves the apostrophe as typed.
        QCOMPARE(Ui::text(screen, "Text7"), QString("Dell_Orto"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Mario"));
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(earlier));

        // A new log is created once the sink has been removed, to collect the messages of the
        // save. The sale must carry the earlier client's code, which is still in Text9.
        MessageLog saved;
        Ui::setText(screen, "Text1", "Meloxicam");
        Ui::click(screen, "Command1");
        QCOMPARE(saved.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT Codice_cliente FROM Farmaci").toLongLong(), earlier);
    }

    void aFailedFirstSearchLeavesNoClient()
    {
        WorkFolder folder;
        Fixtures::client("Rossi", "Mario");
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        // Pasted into the text of a query, this value would match Rossi. Finding nobody shows that
        // it is compared as a plain surname.
        Ui::setText(screen, "Text7", "Rossi' OR '1'='1");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Notice:Zampalog:Nessun Cliente trovato", "Beep"}));
        QCOMPARE(Ui::text(screen, "Text9"), QString());
        Ui::setText(screen, "Text1", "Meloxicam");
        // The first name is filled by hand, so the empty Text9 is what makes the save ask for a
        // client.
        Ui::setText(screen, "Text8", "Mario");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:Ricercare il Cliente", "Beep"}));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Farmaci").toInt(), 0);
    }

    void aLargeClientCodeIsKeptWhole()
    {
        WorkFolder folder;
        // The value is beyond 32 bits: cut to that size it would become 705032827. Both the box
        // and the stored row must keep all ten digits, hence toLongLong in the last check.
        const qint64 large = 5'000'000'123LL;
        Fixtures::client("Verdi", "Anna", {{"Codice_cliente", large}});
        MessageLog log;
        QWidget *screen = Ui::open("InserimentoF");
        Ui::setText(screen, "Text7", "Verdi");
        Ui::click(screen, "Command3");
        QCOMPARE(Ui::text(screen, "Text9"), QString("5000000123"));
        Ui::setText(screen, "Text1", "Meloxicam");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT Codice_cliente FROM Farmaci").toLongLong(), large);
    }
};

ZAMPALOG_TEST(InserimentoFTest)
#include "InserimentoFTest.moc"
