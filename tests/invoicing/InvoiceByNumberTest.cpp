/*
 * Drives the two screens that reach an invoice by its number, CancellaSperS and RicercaSperS,
 * through their real widgets. Apart from the check of the freshly opened screens, a test puts rows
 * in the database, opens a screen, types a number in Text7 and presses Command3 to look up or
 * Command1 to cancel. It then compares three things: the text in the boxes, the messages gathered
 * by MessageLog and the rows left in the database. The day is pinned with FixedDay before the
 * screen opens, because the year that qualifies the number is taken at that moment. Answers to a
 * question are queued in the log before the click that raises it.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using Fixtures::Invoice;

namespace {

// Focus checks need the active window, since Qt reports a focus widget for that window alone. If
// the window is not exposed before the wait runs out, the screen is still returned, and a later
// comparison with focused() is what fails.
QWidget *openActive(const char *name)
{
    QWidget *screen = Ui::open(name);
    if (QTest::qWaitForWindowExposed(screen))
        screen->activateWindow();
    return screen;
}

// Null when no widget of the application has the keyboard focus, so a lost focus shows up as a
// failed comparison.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// The order is part of the test data: lookUpShowsTheInvoiceAndItsClient pairs these names by index
// with its list of expected texts, from Text1 with "100" to Text11 with "112,5". A box added or
// moved here needs the same change there.
const QStringList invoiceBoxes = {"Text1",  "Text2",  "Text3",  "Text4", "Text13",
                                  "Text10", "Text12", "Text14", "Text6", "Text5",
                                  "Text9",  "Text8",  "Text15", "Text11"};

// The question before a cancellation, as the log summarises it.
QString voidQuestion(const QString &invoice)
{
    // The question mark follows the argument directly, so the caller passes the description
    // without a trailing blank: "N° 1 del 07/04/26" gives "Annullare la fattura N° 1 del 07/04/26?
    // ...".
    return "Confirmation:CONFERMA:Annullare la fattura " + invoice +
           "? L'operazione non si può disfare.";
}

// Expected right after the question in the same summary once the answer was yes; a single queued
// answer covers both entries.
const QString Voided = "Confirmation:CONFERMA:Annullo Effettuato";

// Finds the caption through the label's buddy, so it doesn't depend on label names. A missing box
// and a box without a label both end in the marker text, which matches no expected caption.
QString captionOf(QWidget *screen, const QString &control)
{
    const QWidget *box = screen->findChild<QWidget *>(control);
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // The test on box matters: a label without a buddy returns null, which would equal a box
        // that was not found and pass off an unrelated caption as its own.
        if (box && label->buddy() == box)
            return label->text();
    }
    return QStringLiteral("<no label>");
}

} // namespace

// QTest runs a slot once for each row of the slot with the same name plus "_data". Each test
// declares its WorkFolder first, and as locals are destroyed in reverse order, the folder outlasts
// the fixed day and the log.
class InvoiceByNumberTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmpty_data()
    {
        // QFETCH finds a column by this exact name and type, so both have to change together.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("title");
        QTest::newRow("cancellation") << "CancellaSperS"
                                      << "Annulla fattura da Numero fattura";
        QTest::newRow("search") << "RicercaSperS"
                                << "Ricerca Fattura Da Numero fattura";
    }
    void opensEmpty()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, title);
        WorkFolder folder;
        QWidget *screen = Ui::open(screenName);
        QCOMPARE(screen->windowTitle(), title);
        QVERIFY(!screen->findChild<QLineEdit *>("Text7")->isReadOnly());
        // Text18, Text19 and Text20 show the client rather than the invoice, so they are added
        // here and kept out of the indexed list.
        for (const QString &box : invoiceBoxes + QStringList{"Text18", "Text19", "Text20"}) {
            QCOMPARE(Ui::text(screen, box), QString());
            // The box name goes into the failure message, as the line number is the same for every
            // turn of the loop.
            QVERIFY2(screen->findChild<QLineEdit *>(box)->isReadOnly(), qPrintable(box));
        }
        // Comparing presence with a bool checks both directions: Text16 and Text17 must exist on
        // the search screen and be absent from the cancellation screen, and Command1 the reverse.
        const bool search = screenName == "RicercaSperS";
        QCOMPARE(screen->findChild<QLineEdit *>("Text16") != nullptr, search);
        QCOMPARE(screen->findChild<QLineEdit *>("Text17") != nullptr, search);
        QCOMPARE(screen->findChild<QWidget *>("Command1") != nullptr, !search);
    }

    // A private person's invoice, its client's surname stored with "_".
    void lookUpShowsTheInvoiceAndItsClient_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("cancellation") << "CancellaSperS";
        QTest::newRow("search") << "RicercaSperS";
    }
    void lookUpShowsTheInvoiceAndItsClient()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        // The year has to be 2026, the anno_riferimento of the row below, or the look-up would not
        // find the invoice.
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        const qint64 client = Fixtures::client("D_Angelo", "Maria");
        // Written as plain SQL so that some columns stay unset. Three of the invoice boxes are
        // expected empty for that reason, while the stored 0 of Importo_vaccini must appear as
        // "0". The amounts add up: 100 + 0 + 12.5 = 112.5.
        TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, Importo_chirurgia, data_fattura, totale_imponibile, iva_20, "
                     "enpav_2, totale_complessivo, Codice_cliente, Tipo_Pagamento, stato_fattura) "
                     "VALUES (2026, 3, 100, 0, 12.5, '06/04/26', 92.21, 18.44, 1.84, 112.5, ?, "
                     "'Pos', 'Attiva')",
                     {QString::number(client)});
        QWidget *screen = Ui::open(screenName);
        // The blanks around the number must not stop invoice 3 from being found.
        Ui::setText(screen, "Text7", " 3 ");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        // Follows the order of invoiceBoxes. Amounts are stored with a point and shown with a
        // comma, so 12.5 becomes "12,5", and the whole amount 100 gets no decimals.
        const QStringList shown = {"100",
                                   "0",
                                   "12,5",
                                   "",
                                   "",
                                   "",
                                   "06/04/26",
                                   "92,21",
                                   "18,44",
                                   "1,84",
                                   QString::number(client),
                                   "Pos",
                                   "Attiva",
                                   "112,5"};
        for (int i = 0; i < invoiceBoxes.size(); ++i)
            QCOMPARE(Ui::text(screen, invoiceBoxes[i]), shown[i]);
        QCOMPARE(Ui::text(screen, "Text18"), QString("D_Angelo")); // as stored
        QCOMPARE(Ui::text(screen, "Text19"), QString("Maria"));
        // The code is on screen twice: Text9 has it as written in the invoice, Text20 as held by
        // the client's own record. clientCodeIsComparedAsANumber shows the two differing.
        QCOMPARE(Ui::text(screen, "Text20"), QString::number(client));
        if (screenName == "RicercaSperS") { // a private person has neither: 0
            QCOMPARE(Ui::text(screen, "Text16"), QString("0"));
            QCOMPARE(Ui::text(screen, "Text17"), QString("0"));
        }
    }

    void searchShowsTheWithholdingOfALegalPerson()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        // The INSERT below refers to client '1' literally, so this has to stay the first client
        // registered in the folder.
        Fixtures::client("Acme", "");
        // The figures agree with each other: 2% of 97.66 is 1.95, 20% of 97.66 + 1.95 is 19.92,
        // and the three make 119.53. The withholding is 20% of 97.66, or 19.53, which leaves 100
        // as totale_complessivo.
        TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, data_fattura, totale_imponibile, iva_20, enpav_2, "
                     "ritenuta_acconto, Totale_fattura, totale_complessivo, Codice_cliente, "
                     "Tipo_Pagamento, stato_fattura) VALUES (2026, 1, 100, 0, '07/04/26', 97.66, "
                     "19.92, 1.95, 19.53, 119.53, 100, '1', 'Contanti', 'Attiva')");
        QWidget *screen = Ui::open("RicercaSperS");
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text16"), QString("19,53"));
        QCOMPARE(Ui::text(screen, "Text17"), QString("119,53"));
        // Text11 has the amount after the withholding, Text17 the one before it.
        QCOMPARE(Ui::text(screen, "Text11"), QString("100"));
        QCOMPARE(Ui::text(screen, "Text18"), QString("Acme"));
    }

    // Only the year in which the screen opened is reached by number.
    void lastYearsInvoiceIsNotReached_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("button");
        // The cancellation screen appears twice because Command1 searches by itself, without a
        // look-up first, and must respect the year too.
        QTest::newRow("cancellation look-up") << "CancellaSperS"
                                              << "Command3";
        QTest::newRow("cancellation") << "CancellaSperS"
                                      << "Command1";
        QTest::newRow("search") << "RicercaSperS"
                                << "Command3";
    }
    void lastYearsInvoiceIsNotReached()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, button);
        WorkFolder folder;
        FixedDay day(QDate(2026, 1, 2));
        MessageLog log;
        Fixtures::client("Rossi", "Anna");
        // Number 5 exists in 2025 alone and number 1 in 2026 alone, so typing 5 finds nothing
        // unless the year is ignored.
        Fixtures::invoice({.year = 2025, .number = 5, .total = 300, .date = "30/12/25"});
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122, .date = "02/01/26"});
        QWidget *screen = openActive(qPrintable(screenName));
        Ui::setText(screen, "Text7", "5");
        Ui::click(screen, button);
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Fattura trovata"});
        // After a miss the focus is back in the number box, ready for another attempt.
        QCOMPARE(focused(), screen->findChild<QWidget *>("Text7"));
        QCOMPARE(Ui::text(screen, "Text11"), QString());
        QCOMPARE(Fixtures::invoiceState(2025, 5), QString("Attiva"));

        // The same number in this year's numbering is this year's invoice.
        Fixtures::invoice({.year = 2026, .number = 5, .total = 50, .date = "02/01/26"});
        // The question is raised and answered while the click is still running, so the answer has
        // to be queued beforehand. A look-up asks nothing and gets no answer queued.
        if (button == "Command1")
            log.answer(true);
        // Text7 still holds 5 from the first attempt, so the new row alone makes the difference.
        Ui::click(screen, button);
        if (button == "Command1") {
            // The extra parentheses keep the comma inside the braces from being read as a
            // separator of macro arguments.
            QCOMPARE(log.takeSummary(),
                     (QStringList{voidQuestion("N° 5 del 02/01/26 di Rossi Anna"), Voided}));
            QCOMPARE(Fixtures::invoiceState(2026, 5), QString("Annullata"));
            QCOMPARE(Fixtures::invoiceState(2025, 5), QString("Attiva"));
        } else {
            QCOMPARE(log.takeSummary(), QStringList());
            QCOMPARE(Ui::text(screen, "Text11"), QString("50"));
        }
    }

    // The reference year is the one of the day the screen opened, not of the day it is used.
    void referenceYearIsTakenAtOpening()
    {
        WorkFolder folder;
        MessageLog log;
        // Both years have a number 1, so whichever year the screen uses, an invoice is found. No
        // date is given, and the fixture's own, 07/04/26, is what the question quotes.
        Fixtures::invoice({.year = 2026, .number = 1, .total = 122});
        Fixtures::invoice({.year = 2027, .number = 1, .total = 50});
        // Declared outside the block because the screen must outlive it: the block ends the first
        // fixed day before the second one begins.
        QWidget *screen = nullptr;
        {
            FixedDay lastDay(QDate(2026, 12, 31));
            screen = Ui::open("CancellaSperS");
        }
        FixedDay newYear(QDate(2027, 1, 1));
        Ui::setText(screen, "Text7", "1");
        log.answer(true);
        Ui::click(screen, "Command1");
        // Its client is not in the register: the question names the invoice alone.
        QCOMPARE(log.takeSummary(), (QStringList{voidQuestion("N° 1 del 07/04/26"), Voided}));
        // The question reads the same for both invoices, so the stored states are what tell which
        // year was used.
        QCOMPARE(Fixtures::invoiceState(2026, 1), QString("Annullata"));
        QCOMPARE(Fixtures::invoiceState(2027, 1), QString("Attiva"));
    }

    // One screen goes through the whole sequence, and each step starts from what the previous one
    // left: refused twice, cancelled, tried again, then a different number.
    void cancelsOnlyAfterTheQuestionAndShowsTheNewState()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::client("D_Angelo", "Anna");
        Fixtures::invoice({.number = 1, .total = 122});
        Fixtures::invoice({.number = 2, .total = 50, .date = "06/04/26"});
        // The counter stands at 2, the highest number issued, and is checked again after the
        // cancellation.
        TestDb::exec("INSERT INTO Numerazione (anno_riferimento, numero_fattura) VALUES (2026, 2)");
        QWidget *screen = openActive("CancellaSperS");
        Ui::setText(screen, "Text7", "2");
        Ui::click(screen, "Command3");
        QCOMPARE(Ui::text(screen, "Text15"), QString("Attiva"));
        // The surname is stored and shown in Text18 as "D_Angelo", but the question writes it with
        // an apostrophe.
        const QString question = voidQuestion("N° 2 del 06/04/26 di D'Angelo Anna");

        // "No", as the question's default: nothing changes.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{question});
        QCOMPARE(Fixtures::invoiceState(2026, 2), QString("Attiva"));
        QCOMPARE(Ui::text(screen, "Text15"), QString("Attiva"));
        QCOMPARE(focused(), screen->findChild<QWidget *>("Text7"));
        // An explicit no must have the same effect as leaving the question unanswered.
        log.answer(false);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{question});
        QCOMPARE(Fixtures::invoiceState(2026, 2), QString("Attiva"));

        log.answer(true);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), (QStringList{question, Voided}));
        QCOMPARE(Fixtures::invoiceState(2026, 2), QString("Annullata"));
        QCOMPARE(Fixtures::invoiceState(2026, 1), QString("Attiva"));
        // The new state appears without another look-up, so the cancellation itself refreshes the
        // boxes.
        QCOMPARE(Ui::text(screen, "Text15"), QString("Annullata"));
        QCOMPARE(Ui::text(screen, "Text18"), QString("D_Angelo"));
        QVERIFY(screen->isVisible());

        // Already cancelled: said so without a question, number and counter untouched.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:La fattura N° 2/2026 è già annullata"});
        QCOMPARE(Fixtures::invoiceState(2026, 2), QString("Annullata"));
        // Cancelling changes the state of the row and keeps the row itself: still exactly one
        // invoice 2 for 2026.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture WHERE anno_riferimento = 2026 AND "
                                "numerofattura = 2")
                     .toInt(),
                 1);
        // The number of a cancelled invoice is not given back to the counter.
        QCOMPARE(TestDb::scalar("SELECT numero_fattura FROM Numerazione").toInt(), 2);

        // Without any look-up, another number typed straight away: its boxes show it after.
        Ui::setText(screen, "Text7", "1");
        log.answer(true);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 (QStringList{voidQuestion("N° 1 del 07/04/26 di D'Angelo Anna"), Voided}));
        QCOMPARE(Fixtures::invoiceState(2026, 1), QString("Annullata"));
        QCOMPARE(Ui::text(screen, "Text15"), QString("Annullata"));
        QCOMPARE(Ui::text(screen, "Text11"), QString("122"));
    }

    // An invoice that credit notes credit is not voided: the refusal names its notes, no
    // question is asked, and the invoice stays as it is for the STS.
    void creditedInvoiceIsNotVoided_data()
    {
        // The count selects the wording as well: one note takes the singular "la storna la nota",
        // two take the plural "la stornano le note" with their numbers separated by commas.
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one note") << 1
                                  << "La fattura N° 1/2026 non si può annullare: la storna la "
                                     "nota di credito N° 1/2026. Per stornare quello che resta "
                                     "emettere un'altra nota di credito.";
        QTest::newRow("two notes") << 2
                                   << "La fattura N° 1/2026 non si può annullare: la stornano le "
                                      "note di credito N° 1/2026, N° 2/2026. Per stornare quello "
                                      "che resta emettere un'altra nota di credito.";
    }
    void creditedInvoiceIsNotVoided()
    {
        QFETCH(int, notes);
        QFETCH(QString, refusal);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::client("D_Angelo", "Anna");
        Fixtures::invoice({.number = 1, .total = 122});
        // Each note credits 10 of an invoice of 122, so even a partial credit is enough to block
        // the cancellation.
        for (int i = 1; i <= notes; ++i)
            TestDb::exec(QString("INSERT INTO NoteDiCredito (anno_riferimento, numero_nota, "
                                 "data_nota, anno_fattura, numero_fattura, Importo_visita) "
                                 "VALUES (2026, %1, '07/04/26', 2026, 1, 10)")
                             .arg(i));
        QWidget *screen = openActive("CancellaSperS");
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command1");
        // No answer is queued, and a question would show up in this summary. The refusal is logged
        // as an error followed by a beep.
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + refusal, "Beep"}));
        QCOMPARE(Fixtures::invoiceState(2026, 1), QString("Attiva"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // A company's question has no blank before its question mark; the IVA caption carries no
    // rate until an invoice is shown.
    void companyQuestionAndCaption()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        // The empty second name is what makes this client a company; joining the two names with a
        // blank regardless would leave "Canile Srl ?".
        Fixtures::client("Canile Srl", "");
        Fixtures::invoice({.number = 1, .total = 122});
        QWidget *screen = openActive("CancellaSperS");
        QCOMPARE(captionOf(screen, "Text6"), QString("IVA"));
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command3");
        // The same label is read again through its buddy, now with the rate added by the look-up.
        QCOMPARE(captionOf(screen, "Text6"), QString("IVA 20%"));
        Ui::click(screen, "Command1");
        // With no answer queued the question counts as declined, so the confirmation of the
        // cancellation does not follow it.
        QCOMPARE(log.takeSummary(), QStringList{voidQuestion("N° 1 del 07/04/26 di Canile Srl")});
    }

    void numberMustBeAWholeNumber_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString empty = "Inserire il Numero Fattura";
        const QString invalid = "Numero Fattura non valido: scrivere un numero intero, per "
                                "esempio 12";
        // Each screen and button pair is combined with seven inputs, which makes 21 rows, tagged
        // for example "CancellaSperS Command1 empty".
        const struct
        {
            const char *screen;
            const char *button;
        } buttons[] = {{"CancellaSperS", "Command1"},
                       {"CancellaSperS", "Command3"},
                       {"RicercaSperS", "Command3"}};
        for (const auto &b : buttons) {
            const QString tag = QString("%1 %2 ").arg(b.screen, b.button);
            QTest::newRow(qPrintable(tag + "empty")) << b.screen << b.button << "" << empty;
            // Blanks alone count as an empty box, not as an invalid number.
            QTest::newRow(qPrintable(tag + "blank")) << b.screen << b.button << "  " << empty;
            QTest::newRow(qPrintable(tag + "word")) << b.screen << b.button << "due" << invalid;
            // Invoice 1 exists, so a conversion that stopped at the first character that is not a
            // digit would read "1,5" or "1a" as 1 and act on it.
            QTest::newRow(qPrintable(tag + "decimal")) << b.screen << b.button << "1,5" << invalid;
            QTest::newRow(qPrintable(tag + "trailing")) << b.screen << b.button << "1a" << invalid;
            // Twenty digits, more than a 64-bit integer can hold: the largest signed value is
            // 9223372036854775807.
            QTest::newRow(qPrintable(tag + "huge"))
                << b.screen << b.button << "99999999999999999999" << invalid;
            // Text that would alter the condition if it were pasted into an SQL statement; it has
            // to be turned down as not being a number.
            QTest::newRow(qPrintable(tag + "quote"))
                << b.screen << b.button << "1' OR '1'='1" << invalid;
        }
    }
    void numberMustBeAWholeNumber()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::client("Rossi", "Anna");
        Fixtures::invoice({.number = 1, .total = 122});
        QWidget *screen = openActive(qPrintable(screenName));
        // A valid look-up comes first so that the boxes have contents that the rejected input
        // could wrongly clear.
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command3");
        Ui::setText(screen, "Text7", typed);
        Ui::click(screen, button);
        // The log was not emptied after the first look-up, so this also proves that look-up raised
        // no message.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:" + message});
        // Taking the summary empties the log, hence nothing is left to count.
        QCOMPARE(log.all().size(), 0);
        QCOMPARE(focused(), screen->findChild<QWidget *>("Text7"));
        QCOMPARE(Fixtures::invoiceState(2026, 1), QString("Attiva"));
        QCOMPARE(Ui::text(screen, "Text11"), QString("122")); // what was shown stays
    }

    void clientMissingFromTheRegister_data()
    {
        QTest::addColumn<QString>("screenName");
        // Kept as text because the code stored in an invoice need not be numeric, as the "abc" row
        // shows.
        QTest::addColumn<QString>("clientCode");
        QTest::newRow("cancellation, deleted client") << "CancellaSperS"
                                                      << "7";
        QTest::newRow("search, deleted client") << "RicercaSperS"
                                                << "7";
        QTest::newRow("search, code that is not a number") << "RicercaSperS"
                                                           << "abc";
    }
    void clientMissingFromTheRegister()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, clientCode);
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::client("Rossi", "Anna");
        Fixtures::invoice({.number = 1, .total = 122, .client = "1"});
        // The register holds one client, with code 1, so neither "7" nor "abc" matches anyone.
        Fixtures::invoice({.number = 2, .total = 50, .client = clientCode});
        QWidget *screen = openActive(qPrintable(screenName));
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command3");
        // Confirms that the client boxes are filled, without which finding them empty further down
        // would prove nothing.
        QCOMPARE(Ui::text(screen, "Text18"), QString("Rossi"));

        Ui::setText(screen, "Text7", "2");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Soggetto Trovato"});
        QCOMPARE(focused(), screen->findChild<QWidget *>("Text7"));
        // The invoice is shown even though its client is missing, with the code exactly as stored.
        QCOMPARE(Ui::text(screen, "Text11"), QString("50"));
        QCOMPARE(Ui::text(screen, "Text9"), clientCode);
        // The earlier invoice's client is not left beside this one.
        for (const char *box : {"Text18", "Text19", "Text20"})
            QCOMPARE(Ui::text(screen, box), QString());
    }

    void clientCodeIsComparedAsANumber()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        Fixtures::client("Rossi", "Anna");
        // "01" and 1 differ as text and agree as numbers. The client must be found, with Text20
        // showing the register's "1" and Text9 the invoice's "01".
        Fixtures::invoice({.number = 1, .total = 122, .client = "01"});
        QWidget *screen = Ui::open("RicercaSperS");
        Ui::setText(screen, "Text7", "1");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text20"), QString("1"));
        QCOMPARE(Ui::text(screen, "Text9"), QString("01"));
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
ZAMPALOG_TEST(InvoiceByNumberTest)
#include "InvoiceByNumberTest.moc"
