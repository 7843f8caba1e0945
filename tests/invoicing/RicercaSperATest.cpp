/*
 * Exercises the "RicercaSperA" screen, which finds a client by surname and first name and lists
 * that client's invoices. Command3 runs the search from Text7 and Text8, writes the client's code
 * to Text9 and fills the list; Command1 then shows the details of the selected line. The order
 * matters: store the data, search, select a row, ask for the details. The tests follow that path
 * and its failures, checking the messages, the boxes and which widget ends up with the focus.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

ResultList *listOf(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView1");
}

// Flattens the three columns of each row into one string, so a single comparison covers both the
// content and the order of the list. The arg() call with several arguments substitutes them in one
// pass, so a "%1" inside a cell would not be expanded again.
QStringList lines(QWidget *screen)
{
    QStringList shown;
    ResultList *list = listOf(screen);
    for (int row = 0; row < list->count(); ++row)
        shown << QStringLiteral("%1|%2|%3")
                     .arg(list->text(row, 0), list->text(row, 1), list->text(row, 2));
    return shown;
}

// Makes a row current without a mouse click; Command1 works on that row. Rows count from 0 in
// displayed order, so the newest year comes first.
void select(QWidget *screen, int row)
{
    ResultList *list = listOf(screen);
    list->setCurrentIndex(list->model()->index(row, 0));
}

// QApplication::focusWidget() only reports a widget of the active window, so tests that check the
// focus open the screen through here. Activation waits until the window is exposed; if that times
// out, the screen is still returned, but not activated.
QWidget *openActive()
{
    QWidget *screen = Ui::open("RicercaSperA");
    if (QTest::qWaitForWindowExposed(screen))
        screen->activateWindow();
    return screen;
}

} // namespace

class RicercaSperATest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmpty()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("RicercaSperA");
        QCOMPARE(screen->windowTitle(), QString("Ricerca Fattura per cliente"));
        QVERIFY(Form::isRequired(screen->findChild<QWidget *>("Text7")));
        QVERIFY(Form::isRequired(screen->findChild<QWidget *>("Text8")));
        // Passing the box name to QVERIFY2 makes a failure say which of the boxes was editable.
        for (const char *box :
             {"Text9", "Text1", "Text2", "Text3", "Text4", "Text13", "Text10", "Text14", "Text6",
              "Text5", "Text12", "Text15", "Text16", "Text17", "Text11"}) {
            QVERIFY2(screen->findChild<QLineEdit *>(box)->isReadOnly(), box);
            QCOMPARE(Ui::text(screen, box), QString());
        }
        ResultList *list = listOf(screen);
        QCOMPARE(list->model()->columnCount(), 3);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(),
                 QString("Numero fattura"));
        QCOMPARE(list->header()->sectionSize(0), ResultList::twipsToPixels(2900, list));
        QCOMPARE(list->header()->sectionSize(2), ResultList::twipsToPixels(2400, list));
    }

    // Qt Test pairs this with requiredNames() by its name and runs that test once per row; the
    // column names must match the QFETCH names there. Spaces alone count as missing. The "blank
    // surname" row leaves both names blank and expects the surname message, which fixes the order
    // of the checks.
    void requiredNames_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no surname") << ""
                                    << "Anna"
                                    << "Inserire Cognome Cliente"
                                    << "Text7";
        QTest::newRow("blank surname") << "  "
                                       << ""
                                       << "Inserire Cognome Cliente"
                                       << "Text7";
        QTest::newRow("no first name") << "Rossi"
                                       << " "
                                       << "Inserire Nome Cliente"
                                       << "Text8";
    }
    void requiredNames()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        MessageLog log;
        const qint64 code = Fixtures::client("Rossi", "Anna");
        Fixtures::invoice({.client = QString::number(code)});
        QWidget *screen = openActive();
        // A search that succeeds comes first, so the list holds a line and its emptying by the
        // failed search can be seen. The log is not read in between, so the comparison after the
        // second click also proves that the first search gave no message.
        Ui::setText(screen, "Text7", "Rossi");
        Ui::setText(screen, "Text8", "Anna");
        Ui::click(screen, "Command3");
        QCOMPARE(listOf(screen)->count(), 1);
        Ui::setText(screen, "Text7", surname);
        Ui::setText(screen, "Text8", firstName);
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(listOf(screen)->count(), 0); // emptied before the checks
    }

    void clientNotFoundOrWithoutInvoices()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Rossi", "Anna");
        QWidget *screen = openActive();
        Ui::setText(screen, "Text7", "Rossi");
        Ui::setText(screen, "Text8", "Maria");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto trovato"});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text7"));
        QCOMPARE(Ui::text(screen, "Text9"), QString());

        // Text7 still holds "Rossi" from the failed search, so only the first name is typed again.
        // The match ignores case, and the client's code appears even though there are no invoices
        // to list.
        Ui::setText(screen, "Text8", "anna");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Fattura trovata"});
        QCOMPARE(Ui::text(screen, "Text9"), QString("1"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Anna")); // as stored
        QCOMPARE(listOf(screen)->count(), 0);
    }

    // Two years numbered alike: both listed, each line leads to its own invoice.
    void listsEveryYearAndShowsTheChosenInvoice()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 4, 7));
        MessageLog log;
        // Takes the first client code, so that the client searched for has another one. Invoice 4
        // below belongs to code "1" and must stay out of the list.
        Fixtures::client("Bianchi", "Luca");
        const qint64 code = Fixtures::client("D_Angelo", "Maria");
        const QString client = QString::number(code);
        Fixtures::invoice(
            {.year = 2025, .number = 1, .total = 300, .date = "03/03/25", .client = client});
        Fixtures::invoice({.year = 2026, .number = 4, .total = 122, .client = "1"});
        Fixtures::invoice({.year = 2026,
                           .number = 1,
                           .total = 50,
                           .date = "05/01/26",
                           .state = "Annullata",
                           .client = client});
        QWidget *screen = openActive();
        // The name stored as "D_Angelo" is found when typed with an apostrophe and in lower case,
        // and is shown with the apostrophe.
        Ui::setText(screen, "Text7", "d'angelo");
        Ui::setText(screen, "Text8", "MARIA");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text7"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Maria"));
        QCOMPARE(Ui::text(screen, "Text9"), client);
        QCOMPARE(lines(screen), (QStringList{"1|05/01/26|50", "1|03/03/25|300"}));

        // A search leaves no line selected, so asking for the details now must give a notice and
        // move the focus to the surname.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Lista Fatture non valorizzata"});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text7"));

        // Row 1 is the 2025 invoice. Its total of 300 gives the taxable amount in Text14: 300 /
        // 1.22 = 245.90.
        select(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text11"), QString("300"));
        QCOMPARE(Ui::text(screen, "Text1"), QString("300"));
        QCOMPARE(Ui::text(screen, "Text14"), QString("245,901639344262"));
        QCOMPARE(Ui::text(screen, "Text12"), QString("Contanti"));
        QCOMPARE(Ui::text(screen, "Text15"), QString("Attiva"));
        QCOMPARE(Ui::text(screen, "Text16"), QString("0"));
        QCOMPARE(Ui::text(screen, "Text17"), QString("0"));
        QCOMPARE(Ui::text(screen, "Text3"), QString());

        select(screen, 0);
        // The first pass must replace the 300 left by the other invoice, and the second must give
        // the same result from the same line.
        for (int twice = 0; twice < 2; ++twice) {
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(), QStringList());
            QCOMPARE(Ui::text(screen, "Text11"), QString("50"));
            QCOMPARE(Ui::text(screen, "Text15"), QString("Annullata"));
        }

        // The invoice has gone from under the line since the search.
        TestDb::exec("DELETE FROM Fatture WHERE anno_riferimento = 2025");
        // The line is still in the list, but the details are read from the database at the click.
        // Number 1 of 2026 still exists, so a lookup by number alone would wrongly succeed here.
        // The other line must go on working after the notice.
        select(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Fattura trovata"});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text7"));
        select(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text11"), QString("50"));
    }

    void legalPersonDetailShowsWithholding()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::client("Acme", "Spa");
        // The client code '1' relies on Acme being the first client stored in this folder. The
        // figures follow from one another: 1000 + 20 = 1020, 20% of it is 204, which makes 1224;
        // less the 200 withheld, 1024 remains. Text17 shows the amount before withholding, Text11
        // the one after it.
        TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, data_fattura, totale_imponibile, iva_20, enpav_2, "
                     "ritenuta_acconto, Totale_fattura, totale_complessivo, Codice_cliente, "
                     "Tipo_Pagamento, stato_fattura) VALUES (2026, 1, 1024, 0, '07/04/26', 1000, "
                     "204, 20, 200, 1224, 1024, '1', 'Assegno', 'Attiva')");
        QWidget *screen = openActive();
        Ui::setText(screen, "Text7", "Acme");
        Ui::setText(screen, "Text8", "Spa");
        Ui::click(screen, "Command3");
        select(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text16"), QString("200"));
        QCOMPARE(Ui::text(screen, "Text17"), QString("1224"));
        QCOMPARE(Ui::text(screen, "Text11"), QString("1024"));
        QCOMPARE(Ui::text(screen, "Text12"), QString("Assegno"));
    }
};

ZAMPALOG_TEST(RicercaSperATest)
#include "RicercaSperATest.moc"
