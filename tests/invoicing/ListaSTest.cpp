/*
 * Drives the "ListaS" screen, the list of invoices, through its widgets and checks what a user
 * would see. Each test starts with its own WorkFolder, so invoices stored by one test never turn
 * up in another. Past the opening test, they store any invoices first, open the screen, click
 * Command1, then read back the rows and the two sums: Text1 adds up the state "Attiva", Text2 the
 * state "Annullata". Messages gathered by MessageLog are compared too, so an unexpected notice
 * fails the test as well.
 */
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

class ListaSTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithThirteenColumns()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("ListaS");
        QCOMPARE(screen->windowTitle(), QString("Lista fatture"));
        auto *list = screen->findChild<ResultList *>("ListView1");
        const QStringList headings = {"Numero fattura",
                                      "Data Fattura",
                                      "Totale Complessivo",
                                      "Stato Fattura",
                                      "Codice Cliente",
                                      "Importo Visita",
                                      "Importo Vaccini",
                                      "Importo Chirurgia",
                                      "Prestazioni mediche",
                                      "Esami di laboratorio",
                                      "Importo Terapia",
                                      "IVA",
                                      "ENPAV"};
        // Paired by index with the headings, and the loop below runs to headings.size(), so a new
        // column needs an entry in both lists. The values are in twips and are converted for this
        // list before being compared with the pixel sizes of the header.
        const QList<int> widths = {1500, 1500, 2000, 2000, 2000, 2000, 2000,
                                   2000, 2000, 2000, 1500, 1500, 1500};
        QCOMPARE(list->model()->columnCount(), headings.size());
        for (int i = 0; i < headings.size(); ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
            QCOMPARE(list->header()->sectionSize(i), ResultList::twipsToPixels(widths[i], list));
        }
        QCOMPARE(list->count(), 0);
        for (const char *box : {"Text1", "Text2"}) {
            QVERIFY(screen->findChild<QLineEdit *>(box)->isReadOnly());
            QCOMPARE(Ui::text(screen, box), QString());
        }
    }

    void listsEveryInvoiceLastFirstWithTheSums()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::invoice({.year = 2025, .number = 9, .total = 122, .date = "30/12/25"});
        Fixtures::invoice({.year = 2026, .number = 1, .total = 50, .state = "Annullata"});
        // Written as plain SQL to give each amount column its own value, so that two swapped
        // columns would show. The figures agree with each other: 40 + 10 + 20 + 5.5 + 24.5 + 0 =
        // 100, and 81.97 + 16.39 + 1.64 = 100.
        TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                     "Importo_vaccini, Importo_chirurgia, Importo_prest_mediche, "
                     "esami_di_laboratorio, importo_terapia, data_fattura, totale_imponibile, "
                     "iva_20, enpav_2, totale_complessivo, Codice_cliente, Tipo_Pagamento, "
                     "stato_fattura) VALUES (2026, 2, 40, 10, 20, 5.5, 24.5, 0, '08/04/26', 81.97, "
                     "16.39, 1.64, 100, '12', 'Pos', 'Attiva')");
        // Any other state is listed and counted in neither sum.
        Fixtures::invoice({.year = 2026, .number = 3, .total = 1000, .state = "attiva"});
        QWidget *screen = Ui::open("ListaS");
        auto *list = screen->findChild<ResultList *>("ListView1");
        // The second click must rebuild the list, not add to it: still 4 rows, with Text1 at 122 +
        // 100 = 222 and Text2 at 50.
        for (int twice = 0; twice < 2; ++twice) {
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(), QStringList());
            QCOMPARE(list->count(), 4);
            QCOMPARE(Ui::text(screen, "Text1"), QString("222"));
            QCOMPARE(Ui::text(screen, "Text2"), QString("50"));
        }
        QStringList top;
        QStringList second;
        for (int column = 0; column < 13; ++column) {
            top << list->text(0, column);
            second << list->text(1, column);
        }
        // An amount without a value shows as an empty cell, while a stored 0 shows as "0", as the
        // therapy column of the second row does. The tax cells derive from 1000 / 1.22 = 819.67:
        // 20% of it is 163.93 and 2% is 16.39.
        QCOMPARE(top, (QStringList{"3", "07/04/26", "1000", "attiva", "1", "1000", "0", "", "", "",
                                   "", "163,934426229508", "16,3934426229508"}));
        QCOMPARE(second, (QStringList{"2", "08/04/26", "100", "Attiva", "12", "40", "10", "20",
                                      "5,5", "24,5", "0", "16,39", "1,64"}));
        // Number 9 is the highest but belongs to 2025, so it comes last: the year is ordered
        // before the number.
        QCOMPARE(list->text(3, 0), QString("9"));
        QCOMPARE(list->text(3, 2), QString("122"));
    }

    // With no invoices the sums stay empty instead of showing "0".
    void nothingToList()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("ListaS");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Fattura Trovata"});
        QCOMPARE(Ui::text(screen, "Text1"), QString());
        QCOMPARE(Ui::text(screen, "Text2"), QString());
    }

    // Many amounts in cents add up to a total in cents, without the noise of each addition.
    void longSumsStayInCents()
    {
        WorkFolder folder;
        MessageLog log;
        // Half of the 1000 invoices fall in each sum, 500 x 0.1 = 50. Adding 0.1 that often in
        // binary floating point drifts away from 50, and the exact text compared below would
        // reveal it.
        Fixtures::invoices(1000, 0.1, "07/04/26", 2);
        QWidget *screen = Ui::open("ListaS");
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text1"), QString("50"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("50"));
    }

    // Once an invoice is found, a sum that nothing counts towards reads "0", unlike the empty
    // boxes of an empty list.
    void sumsOfOnlyIssuedInvoices()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::invoice({.number = 1, .total = 0.1});
        Fixtures::invoice({.number = 2, .total = 0.2});
        QWidget *screen = Ui::open("ListaS");
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text1"), QString("0,3"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("0"));
    }
};

ZAMPALOG_TEST(ListaSTest)
#include "ListaSTest.moc"
