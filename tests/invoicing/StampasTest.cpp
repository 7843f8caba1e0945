/*
 * Exercises the two screens that look up invoices and print them, Stampas by client and Stampas2
 * by date of issue. A test stores clients and invoices, fills the search boxes, clicks Command3 to
 * fill the list, selects a line and clicks Command1 to print it. Pages go to a recorder, whose
 * texts are then compared with the invoice the line stands for. Tests that print need a letterhead
 * in place beforehand and a recorder created before the click. Several invoices share a number
 * across years, so a line has to lead to its own row and not merely to a number.
 */
#include "core/db/Database.h"
#include "core/stores/Invoices.h"
#include "printing/Letterhead.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The total is bound twice, as visit fee and as grand total, so the two agree and the vaccine fee
// can be 0. The client's code is stored as text. Date and year are independent: nothing here makes
// the year match the date.
void addInvoice(int year, qint64 number, qint64 client, const QString &date, double total,
                const QString &state = "Attiva")
{
    TestDb::exec("INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                 "Importo_vaccini, data_fattura, totale_complessivo, Codice_cliente, "
                 "Tipo_Pagamento, stato_fattura) VALUES (?, ?, ?, 0, ?, ?, ?, 'Contanti', ?)",
                 {year, number, total, date, total, QString::number(client), state});
}

ResultList *listOf(QWidget *screen)
{
    return screen->findChild<ResultList *>("ListView1");
}

// Turns the list into one string a line, such as "3 | 04/01/26 | 122", so that order, number
// format and column count are compared together. It asks for each cell in turn, down to the last
// line the list counts.
QStringList shownLines(QWidget *screen)
{
    ResultList *list = listOf(screen);
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            cells << list->text(row, column);
        lines << cells.join(" | ");
    }
    return lines;
}

// Replaces the earlier selection with the whole row. Going through the selection model needs no
// mouse position, so a line far down a long list can be chosen without scrolling to it.
void selectLine(QWidget *screen, int row)
{
    ResultList *list = listOf(screen);
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Stops the whole program if the window does not appear, because the focus comparisons that follow
// would have no active window to work with.
QWidget *openActive(const QString &name)
{
    QWidget *screen = Ui::open(name);
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("window not shown");
    screen->activateWindow();
    return screen;
}

// Texts of the printed page that start with the given words (first copy).
QString printedRow(const RecordingPage::Recording &page, const QString &start)
{
    // A page carries its texts twice, once for each copy, and the first match wins. Without a
    // match the result is a null string, which then fails the comparison with the expected text.
    for (const RecordingPage::Text &text : page.texts)
        if (text.text.startsWith(start))
            return text.text;
    return {};
}

// Puts a four-line letterhead into a temporary folder and points the printing code there for as
// long as the object lives. Declare it before the print click and keep it in scope until the pages
// have been recorded.
class InvoiceLetterhead
{
public:
    InvoiceLetterhead()
    {
        // The file is closed, and its buffer flushed, when this local object goes out of scope at
        // the end of the constructor, so the text is on disk before a test goes on.
        QFile file(m_dir.filePath("PTV-fattura.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write("Uno\nDue\nTre\nQuattro\n") <= 0)
            qFatal("cannot write the letterhead");
        Letterhead::setFolder(m_dir.path());
    }
    // The destructor's body runs before the members are destroyed, so the setting is withdrawn
    // while the folder still exists; m_dir then deletes the folder with its contents.
    ~InvoiceLetterhead() { Letterhead::setFolder(QString()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class StampasTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmpty()
    {
        WorkFolder folder;
        // Pins the current day, since Stampas2 opens with it already in the date box; with the
        // real date the comparison below would hold on one day only.
        FixedDay day(QDate(2026, 3, 5));
        QWidget *byClient = Ui::open("Stampas");
        QCOMPARE(byClient->windowTitle(), QString("Stampa fatture"));
        QVERIFY(byClient->findChild<QRadioButton *>("Option1")->isChecked());
        QVERIFY(!byClient->findChild<QRadioButton *>("Option2")->isChecked());
        for (const char *box : {"Text7", "Text8", "Text9"})
            QCOMPARE(Ui::text(byClient, box), QString());
        QVERIFY(Form::isRequired(byClient->findChild<QLineEdit *>("Text7")));
        QVERIFY(Form::isRequired(byClient->findChild<QLineEdit *>("Text8")));
        // The client's code is filled in by the search and cannot be typed.
        QVERIFY(byClient->findChild<QLineEdit *>("Text9")->isReadOnly());
        QCOMPARE(listOf(byClient)->count(), 0);
        QCOMPARE(listOf(byClient)->model()->columnCount(), 3);
        QCOMPARE(listOf(byClient)->model()->headerData(2, Qt::Horizontal).toString(),
                 QString("Totale Complessivo"));

        QWidget *byDate = Ui::open("Stampas2");
        QCOMPARE(byDate->windowTitle(), QString("Stampa Fattura Cercando per Data"));
        QCOMPARE(Ui::text(byDate, "Text7"), QString("05/03/26"));
        QVERIFY(Form::isRequired(byDate->findChild<QLineEdit *>("Text7")));
        // One column more than the list by client: there the client is the same for all lines,
        // while a day may mix several.
        QCOMPARE(listOf(byDate)->model()->columnCount(), 4);
        QCOMPARE(listOf(byDate)->model()->headerData(3, Qt::Horizontal).toString(),
                 QString("Codice Cliente"));
    }

    void optionsShowAndEmptyTheNames()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("Stampas");
        // isVisible() is false for a child whose window has not been shown, so without this the
        // checks that Text8 is hidden would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        Ui::setText(screen, "Text7", "Rossi");
        Ui::setText(screen, "Text8", "Mario");
        Ui::click(screen, "Option2");
        QCOMPARE(Ui::text(screen, "Text7"), QString());
        QCOMPARE(Ui::text(screen, "Text8"), QString());
        QVERIFY(!screen->findChild<QLineEdit *>("Text8")->isVisible());
        QVERIFY(!screen->findChild<QLabel *>("Label8")->isVisible());
        // Gives the second switch something to clear; the boxes are already empty after the first
        // one.
        Ui::setText(screen, "Text7", "Zoo");
        Ui::click(screen, "Option1");
        QCOMPARE(Ui::text(screen, "Text7"), QString());
        QCOMPARE(Ui::text(screen, "Text8"), QString());
        QVERIFY(screen->findChild<QLineEdit *>("Text8")->isVisible());
        QVERIFY(screen->findChild<QLabel *>("Label8")->isVisible());
    }

    void clientSearchReports_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        // The surname is a single blank, which must count as missing, and the cursor is sent to
        // the box to be filled in.
        QTest::newRow("no surname")
            << false << " "
            << "Anna" << QStringList{"Error:ERRORE:Inserire Cognome Cliente", "Beep"} << "Text7";
        QTest::newRow("no name") << false << "Bianchi"
                                 << "" << QStringList{"Error:ERRORE:Inserire Nome Cliente", "Beep"}
                                 << "Text8";
        // For a legal person the surname box alone is asked for, so an empty name brings no
        // message of its own.
        QTest::newRow("legal, no name")
            << true << ""
            << "" << QStringList{"Error:ERRORE:Inserire Cognome Cliente", "Beep"} << "Text7";
        // Bianchi exists, but as Anna: a matching surname is not enough when a name is given. A
        // search without result is a notice and, unlike a missing entry, does not beep.
        QTest::newRow("unknown client")
            << false << "Bianchi"
            << "Carla" << QStringList{"Notice:Zampalog:Nessun Soggetto trovato"} << "Text7";
        // An empty focus entry means that the test does not look at the focus for this row.
        QTest::newRow("no invoices")
            << false << "Verdi"
            << "Gino" << QStringList{"Notice:Zampalog:Nessuna Fattura trovata"} << "";
    }
    void clientSearchReports()
    {
        QFETCH(bool, legal);
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        WorkFolder folder;
        MessageLog log;
        const qint64 anna = Fixtures::client("Bianchi", "Anna");
        Fixtures::client("Verdi", "Gino");
        addInvoice(2026, 1, anna, "05/03/26", 10);
        QWidget *screen = openActive("Stampas");
        // The option has to be chosen before typing, because switching it empties both boxes.
        if (legal)
            Ui::click(screen, "Option2");
        Ui::setText(screen, "Text7", surname);
        if (!legal)
            Ui::setText(screen, "Text8", name);
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), messages);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(listOf(screen)->count(), 0);
    }

    // Invoices of two years numbered alike: each line prints its own invoice.
    void eachLinePrintsItsOwnInvoice()
    {
        WorkFolder folder;
        InvoiceLetterhead letterhead;
        MessageLog log;
        // The surname is stored with an underscore where the apostrophe belongs. Typing d'angelo
        // must still find it, whatever the case, and the box then shows D'Angelo.
        const qint64 client = Fixtures::client("D_Angelo", "Maria", {{"citta", "Bologna"}});
        const qint64 other = Fixtures::client("Neri", "Ugo", {{"citta", "Roma"}});
        addInvoice(2025, 3, client, "10/10/25", 50);
        addInvoice(2026, 1, other, "02/01/26", 1);
        addInvoice(2026, 2, client, "03/01/26", 0.1 + 0.2);
        addInvoice(2026, 3, client, "04/01/26", 122);
        QWidget *screen = Ui::open("Stampas");
        Ui::setText(screen, "Text7", "d'angelo");
        Ui::setText(screen, "Text8", "maria");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(client));
        QCOMPARE(Ui::text(screen, "Text7"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Maria"));
        QCOMPARE(shownLines(screen),
                 (QStringList{"3 | 04/01/26 | 122", "2 | 03/01/26 | 0,3", "3 | 10/10/25 | 50"}));

        // The boxes changed after the search: the invoice's own client still prints.
        Ui::setText(screen, "Text7", "Neri");
        Ui::setText(screen, "Text8", "Ugo");
        Printing::Recorder recorder;
        // Prints the two invoices numbered 3, the older one first. A lookup by number alone would
        // print the same invoice both times; the dates and the totals tell them apart.
        for (int line : {2, 0}) {
            selectLine(screen, line);
            Ui::click(screen, "Command1");
        }
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(printedRow(recorder.page(0), "Roma  "), QString("Roma  10/10/25"));
        // The label is padded to 26 characters with the amount after it. The blanks in the search
        // prefix pass over a text that goes on with another word after "Totale".
        QCOMPARE(printedRow(recorder.page(0), "Totale    "),
                 QString("Totale").leftJustified(26) + "50");
        QCOMPARE(printedRow(recorder.page(0), "Cognome"), QString("Cognome  D'Angelo"));
        QCOMPARE(printedRow(recorder.page(0), "Città"), QString("Città Bologna"));
        QCOMPARE(printedRow(recorder.page(1), "Roma  "), QString("Roma  04/01/26"));
        QCOMPARE(printedRow(recorder.page(1), "Fattura"), QString("Fattura N° 3"));
        // The list stays as it was.
        QCOMPARE(shownLines(screen).size(), 3);
    }

    // More invoices in a day than a list reads at once (it reads them by blocks as they are
    // shown), two years numbered alike: each line still prints its own invoice.
    void longDayListPrintsEachLinesInvoice()
    {
        WorkFolder folder;
        InvoiceLetterhead letterhead;
        MessageLog log;
        constexpr int Invoices = 2100; // more than a list reads whole
        {
            // The inner block ends the transaction and the connection before the screen opens and
            // reads. A single transaction also spares a separate commit for each of the 2100 rows.
            const Connection db;
            Transaction transaction(db);
            // Each number is used twice, once a year: i = 0 gives invoice 1 of 2025 and i = 1
            // gives invoice 1 of 2026. The total, i + 1, is different in every row and so
            // identifies the invoice on the printed page.
            for (int i = 0; i < Invoices; ++i)
                QVERIFY(Sql::insert(db, "Fatture",
                                    {{"anno_riferimento", 2025 + i % 2},
                                     {"numerofattura", i / 2 + 1},
                                     {"Importo_visita", i + 1},
                                     {"Importo_vaccini", 0},
                                     {"data_fattura", "05/03/26"},
                                     {"totale_complessivo", i + 1},
                                     {"Codice_cliente", "7"},
                                     {"Tipo_Pagamento", "Contanti"},
                                     {"stato_fattura", "Attiva"}}) > 0);
            QVERIFY(transaction.commit());
        }
        QWidget *screen = openActive("Stampas2");
        Ui::setText(screen, "Text7", "05/03/26");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        // The count must be that of the whole result, even though the lines themselves are read by
        // blocks.
        QCOMPARE(listOf(screen)->count(), Invoices);
        const QStringList lines = shownLines(screen);
        QCOMPARE(lines.first(), QString("1050 | 05/03/26 | 2100 | 7"));
        QCOMPARE(lines.at(1000), QString("550 | 05/03/26 | 1100 | 7"));
        QCOMPARE(lines.last(), QString("1 | 05/03/26 | 1 | 7"));

        Printing::Recorder recorder;
        const QList<int> rows = {Invoices - 1, 1000, 1001, 0};
        for (const int row : rows) {
            selectLine(screen, row);
            Ui::click(screen, "Command1");
        }
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), rows.size());
        for (int page = 0; page < rows.size(); ++page)
            QCOMPARE(printedRow(recorder.page(page), "Totale    "),
                     QString("Totale").leftJustified(26) + QString::number(Invoices - rows[page]));
    }

    void printNeedsASelectedLine()
    {
        // The set-up is built anew for each screen, so messages or pages from the first cannot
        // count for the second. No search is made: the list is empty and nothing can be selected.
        for (const QString name : {"Stampas", "Stampas2"}) {
            WorkFolder folder;
            InvoiceLetterhead letterhead;
            MessageLog log;
            Printing::Recorder recorder;
            QWidget *screen = Ui::open(name);
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(),
                     QStringList{"Notice:Zampalog:Lista Fatture non valorizzata"});
            QCOMPARE(recorder.count(), 0);
        }
    }

    void legalPersonIsFoundByNameAlone()
    {
        WorkFolder folder;
        MessageLog log;
        // Two clients share the surname, and in alphabetical order altro would come before sede.
        // The search must settle on sede, which was stored first and has the invoice, and fill in
        // its code and name.
        const qint64 company = Fixtures::client("Zoo S.r.l.", "sede");
        Fixtures::client("Zoo S.r.l.", "altro");
        addInvoice(2026, 1, company, "05/03/26", 10);
        QWidget *screen = Ui::open("Stampas");
        Ui::click(screen, "Option2");
        Ui::setText(screen, "Text7", "zoo s.r.l.");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(company));
        QCOMPARE(Ui::text(screen, "Text8"), QString("sede"));
        QCOMPARE(shownLines(screen), QStringList{"1 | 05/03/26 | 10"});
    }

    void dateSearch_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << " "
                               << QStringList{"Error:ERRORE:Inserire Data emissione Fattura",
                                              "Beep"}
                               << QStringList();
        QTest::newRow("31 February")
            << "31/02/26"
            << QStringList{"Error:ERRORE:Data Fattura non valida: scriverla come giorno/mese/anno, "
                           "per esempio 07/04/2026",
                           "Beep"}
            << QStringList();
        // The day is valid, but the typed text is matched as it stands against the stored
        // 05/03/26, so another way of writing the same day finds nothing.
        QTest::newRow("four-digit year")
            << "05/03/2026" << QStringList{"Notice:Zampalog:Nessuna Fattura trovata"}
            << QStringList();
        QTest::newRow("no leading zeros")
            << "5/3/26" << QStringList{"Notice:Zampalog:Nessuna Fattura trovata"} << QStringList();
        QTest::newRow("stored form")
            << "05/03/26" << QStringList()
            << QStringList{"7 | 05/03/26 | 300 | 2", "6 | 05/03/26 | 122,5 | 1",
                           "2 | 05/03/26 | 10 | 1"};
    }
    void dateSearch()
    {
        QFETCH(QString, date);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, lines);
        WorkFolder folder;
        MessageLog log;
        // Belongs to the year 2025 but bears a date of 2026, and must still be listed: the search
        // goes by date and not by the invoice's year.
        addInvoice(2025, 2, 1, "05/03/26", 10);
        addInvoice(2026, 6, 1, "05/03/26", 122.5);
        addInvoice(2026, 5, 1, "06/03/26", 1);
        addInvoice(2026, 7, 2, "05/03/26", 300);
        QWidget *screen = openActive("Stampas2");
        Ui::setText(screen, "Text7", date);
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), messages);
        QCOMPARE(shownLines(screen), lines);
        // With nothing listed the cursor must be in the date box, both after an error and after a
        // plain notice.
        if (lines.isEmpty())
            QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>("Text7"));
    }

    // A cancelled invoice carries the number label of the screen that prints it.
    void cancelledLabelFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("label");
        QTest::newRow("by client") << "Stampas"
                                   << "Fattura N° 4";
        QTest::newRow("by date") << "Stampas2"
                                 << "Numero   4";
    }
    void cancelledLabelFollowsTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, label);
        WorkFolder folder;
        // Stampas2 opens with this day in its date box, and both invoices below bear the same
        // date, so its search needs no typing.
        FixedDay day(QDate(2026, 3, 5));
        InvoiceLetterhead letterhead;
        MessageLog log;
        const qint64 client = Fixtures::client("Bianchi", "Anna");
        addInvoice(2026, 4, client, "05/03/26", 10, "Annullata");
        addInvoice(2026, 5, client, "05/03/26", 10, "Sospesa");
        QWidget *window = Ui::open(screen);
        if (screen == "Stampas") {
            Ui::setText(window, "Text7", "Bianchi");
            Ui::setText(window, "Text8", "Anna");
        }
        Ui::click(window, "Command3");
        Printing::Recorder recorder;
        // Invoice 4 was stored first and so stands on the second line, below invoice 5.
        selectLine(window, 1);
        Ui::click(window, "Command1");
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().lines.size(), 2);
        int labels = 0;
        // Each comparison adds 0 or 1, so this counts the texts equal to the label. Two are
        // expected, one for each copy on the page.
        for (const RecordingPage::Text &text : recorder.last().texts)
            labels += text.text == label;
        QCOMPARE(labels, 2);
        // An invoice in neither state prints nothing and says nothing.
        selectLine(window, 0);
        // Sospesa is neither Attiva nor Annullata, so the recorder stays at the one page printed
        // above and the log stays empty.
        Ui::click(window, "Command1");
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(log.takeSummary(), QStringList());
    }
};

ZAMPALOG_TEST(StampasTest)
#include "StampasTest.moc"
