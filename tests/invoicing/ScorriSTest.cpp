/*
 * Drives the ScorriS invoice browser from outside, by the object names of its boxes and buttons,
 * and compares what it shows with what the Fatture table holds. A test stores rows through the
 * fixtures, opens the screen, which starts on the first of them, then types and moves and reads
 * the table directly. The helpers join the two sides by column name, which gives both the box to
 * read and the field to query. Messages gather in a log that is emptied by reading it, so a later
 * reading covers just what came since.
 */
#include "shell/Screens.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using Fixtures::Invoice;

namespace {

// The boxes in screen order and the column each is bound to.
const QStringList columns = {"numerofattura",
                             "data_fattura",
                             "Codice_cliente",
                             "stato_fattura",
                             "anno_riferimento",
                             "Tipo_Pagamento",
                             "Importo_visita",
                             "Importo_vaccini",
                             "Importo_chirurgia",
                             "Importo_prest_mediche",
                             "esami_di_laboratorio",
                             "importo_terapia",
                             "totale_complessivo",
                             "iva_20",
                             "enpav_2"};

// The box number is the column's place in the list counted from 1: stato_fattura has index 3 and
// so gives Text4. A misspelt column has index -1 and gives Text0, which belongs to none of the
// columns.
QString box(const QString &column)
{
    return QStringLiteral("Text%1").arg(columns.indexOf(column) + 1);
}

// Reads the screen and not the table, so a typed value is seen here before it has been stored;
// stored() gives the other side.
QString shown(QWidget *screen, const QString &column)
{
    return Ui::text(screen, box(column));
}

// The column goes into the statement as a quoted name, because a placeholder can stand for a value
// but not for an identifier; the number is bound. The row is sought by number without the year, so
// numbers must be unique within a test, and a renumbered invoice must be asked for by its new
// number.
QVariant stored(qint64 number, const QString &column)
{
    return TestDb::scalar(
        QStringLiteral("SELECT \"%1\" FROM Fatture WHERE numerofattura = ?").arg(column), {number});
}

// Needed where the focus is compared: QApplication::focusWidget() is null while no window of the
// program is active. Tests that leave the focus alone open the screen directly.
QWidget *openActive()
{
    QWidget *screen = Ui::open("ScorriS");
    if (QTest::qWaitForWindowExposed(screen))
        screen->activateWindow();
    return screen;
}

// An object given to deleteLater() lives on until its deferred delete event is delivered, and no
// event loop is running here to do so. Sending those events first keeps a screen that has closed
// but still awaits deletion from being found.
bool isClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Screens::find("ScorriS") == nullptr;
}

// Invoices 1 and 3 are left in the fixture's own state, which later checks expect to be Attiva,
// with the cancelled one between them. The tests lean on these amounts, on there being two active
// rows, and on the order 1, 2, 3.
void addThree()
{
    Fixtures::invoice({.number = 1, .total = 122, .date = "01/04/26"});
    Fixtures::invoice({.number = 2, .total = 50, .date = "02/04/26", .state = "Annullata"});
    Fixtures::invoice({.number = 3, .total = 300, .date = "03/04/26"});
}

} // namespace

// Qt Test runs the private slots one after another, and repeats a slot for each row of the table
// built by the slot of the same name ending in _data. Each test makes its own work folder and
// rows, so none depends on what another left behind.
class ScorriSTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheFirstInvoice()
    {
        WorkFolder folder;
        MessageLog log;
        addThree();
        QWidget *screen = Ui::open("ScorriS");
        QCOMPARE(screen->windowTitle(), QString("Scorri Fatture"));
        QCOMPARE(shown(screen, "numerofattura"), QString("1"));
        QCOMPARE(shown(screen, "data_fattura"), QString("01/04/26"));
        QCOMPARE(shown(screen, "anno_riferimento"), QString("2026"));
        // The total of 122 given to the fixture is expected in the visit fee too, whereas a fee
        // that was given no amount must show an empty box and not 0.
        QCOMPARE(shown(screen, "Importo_visita"), QString("122"));
        QCOMPARE(shown(screen, "Importo_chirurgia"), QString());
        QCOMPARE(shown(screen, "iva_20"), QString("20"));
        QCOMPARE(shown(screen, "Tipo_Pagamento"), QString("Contanti"));
        for (int i = 0; i < columns.size(); ++i) {
            auto *edit = screen->findChild<QLineEdit *>(QStringLiteral("Text%1").arg(i + 1));
            QVERIFY(!edit->isReadOnly());
            auto *label = screen->findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1));
            QCOMPARE(label->buddy(), edit);
            // Indexes 0 to 5, numerofattura to Tipo_Pagamento, must have a red label and those
            // from Importo_visita on must not. Comparing two truth values covers both demands in
            // one line.
            const bool red = i < 6;
            QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(Qt::red), red);
        }
        QCOMPARE(screen->findChild<QLabel *>("Label1")->text(), QString("Numero fattura"));
        QCOMPARE(screen->findChild<QLabel *>("Label15")->text(), QString("ENPAV"));
        auto *product = screen->findChild<QLabel *>("Label16");
        QCOMPARE(product->text(), QString("Zampalog"));
        QCOMPARE(product->font().family(), QString("Arial"));
        QCOMPARE(product->font().pointSizeF(), 20.25);
        QVERIFY(product->font().bold());
        QVERIFY(!screen->findChild<QLabel *>("Image1")->pixmap().isNull());
        QVERIFY(screen->findChild<QWidget *>("Data1"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    void movesThroughTheInvoices()
    {
        WorkFolder folder;
        MessageLog log;
        addThree();
        QWidget *screen = Ui::open("ScorriS");
        // Reads the box afresh at each call, so the same lambda serves after every move.
        const auto at = [screen] { return shown(screen, "numerofattura"); };
        Ui::click(screen, "MovePrevious"); // already on the first
        QCOMPARE(at(), QString("1"));
        Ui::click(screen, "MoveNext");
        QCOMPARE(at(), QString("2"));
        QCOMPARE(shown(screen, "stato_fattura"), QString("Annullata"));
        Ui::click(screen, "MoveLast");
        QCOMPARE(at(), QString("3"));
        Ui::click(screen, "MoveNext"); // already on the last
        QCOMPARE(at(), QString("3"));
        Ui::click(screen, "MovePrevious");
        QCOMPARE(at(), QString("2"));
        Ui::click(screen, "MoveFirst");
        QCOMPARE(at(), QString("1"));
        // An invoice stored while the browser is open is reached too.
        Fixtures::invoice({.number = 4, .total = 10});
        // The last row has to be looked up at the time of the move: a position or count kept from
        // the opening would stop at 3.
        Ui::click(screen, "MoveLast");
        QCOMPARE(at(), QString("4"));
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // With no row to stand on, the moves must do nothing and say nothing, and the boxes turn
    // read-only, so nothing can be typed that has no row to go to. Closing must then find nothing
    // to write.
    void emptyTable()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("ScorriS");
        for (const char *move : {"MoveFirst", "MovePrevious", "MoveNext", "MoveLast"})
            Ui::click(screen, move);
        for (const QString &column : columns) {
            QCOMPARE(shown(screen, column), QString());
            QVERIFY(screen->findChild<QLineEdit *>(box(column))->isReadOnly());
        }
        Ui::click(screen, "Command1");
        QVERIFY(isClosed());
        QCOMPARE(log.takeSummary(), QStringList());
    }

    // Cancelled back to issued: the list then counts it as issued.
    void changesAreWrittenBackOnMove()
    {
        WorkFolder folder;
        MessageLog log;
        addThree();
        // The sum is worked out in binary floating point and gives 0.30000000000000004, so the
        // stored total differs from the 0,3 that its box shows.
        TestDb::exec("UPDATE Fatture SET totale_complessivo = 0.1 + 0.2 WHERE numerofattura = 3");
        QWidget *screen = Ui::open("ScorriS");
        Ui::click(screen, "MoveNext");
        Ui::setText(screen, box("stato_fattura"), "Attiva");
        // Amounts are typed with a decimal comma and stored as numbers, 12,5 becoming 12.5. The
        // box emptied on the next line must give NULL, which is not the same as a fee of 0.
        Ui::setText(screen, box("Importo_chirurgia"), "12,5");
        Ui::setText(screen, box("Importo_vaccini"), "");
        Ui::setText(screen, box("Tipo_Pagamento"), "Pos");
        // Typing alone stores nothing: the row still has its old state until the move below writes
        // all four changes.
        QCOMPARE(stored(2, "stato_fattura").toString(), QString("Annullata"));
        Ui::click(screen, "MoveNext");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(stored(2, "stato_fattura").toString(), QString("Attiva"));
        QCOMPARE(stored(2, "Importo_chirurgia").toDouble(), 12.5);
        QVERIFY(stored(2, "Importo_vaccini").isNull());
        QCOMPARE(stored(2, "Tipo_Pagamento").toString(), QString("Pos"));
        // Nothing is worked out again.
        QCOMPARE(stored(2, "totale_complessivo").toDouble(), 50.0);

        // Only what was changed is written: the unrounded total stays as it was.
        QCOMPARE(shown(screen, "totale_complessivo"), QString("0,3"));
        Ui::setText(screen, box("data_fattura"), "04/04/26");
        // Writes invoice 3 before stepping back to 2, so this one click tests both the saving of
        // the row being left and the fresh reading of the row arrived at.
        Ui::click(screen, "MovePrevious");
        QCOMPARE(stored(3, "data_fattura").toString(), QString("04/04/26"));
        QCOMPARE(stored(3, "totale_complessivo").toDouble(), 0.1 + 0.2);
        QCOMPARE(shown(screen, "stato_fattura"), QString("Attiva")); // read back

        // The list must add up 122 + 50 + 0.3 = 172.3. The 50 belongs to invoice 2, which is part
        // of the sum because its state was changed to Attiva above.
        QWidget *list = Ui::open("ListaS");
        Ui::click(list, "Command1");
        QCOMPARE(Ui::text(list, "Text1"), QString("172,3"));
        QCOMPARE(Ui::text(list, "Text2"), QString("0"));
    }

    // The two ways out, the screen's own button and the closing of all windows at program end,
    // have to save alike.
    void changesAreWrittenBackOnClose_data()
    {
        QTest::addColumn<bool>("byEsci");
        QTest::newRow("Esci") << true;
        QTest::newRow("program ends") << false;
    }
    void changesAreWrittenBackOnClose()
    {
        QFETCH(bool, byEsci);
        WorkFolder folder;
        MessageLog log;
        addThree();
        QWidget *screen = Ui::open("ScorriS");
        Ui::setText(screen, box("stato_fattura"), "Annullata");
        // Changes the very number the invoice is known by. Finding the new state and the old total
        // of 122 under number 7 shows that the same row was updated, not a new one added.
        Ui::setText(screen, box("numerofattura"), "7");
        if (byEsci)
            Ui::click(screen, "Command1");
        else
            QApplication::closeAllWindows();
        QVERIFY(isClosed());
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(stored(7, "stato_fattura").toString(), QString("Annullata"));
        QCOMPARE(stored(7, "totale_complessivo").toDouble(), 122.0);
    }

    // A number column refuses a text that is not a number; nothing of the row is written.
    void refusesWhatANumberColumnCannotHold_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The three-argument arg() fills column, label and typed text in a single pass, so a
        // percent sign and digit inside one of the texts would not be taken for a place to fill.
        const QString amount = "Valore non valido per il campo %1 (\"%2\"): \"%3\" non è un "
                               "numero (scrivere per esempio 12,50)";
        const QString whole = "Valore non valido per il campo %1 (\"%2\"): \"%3\" non è un "
                              "numero intero";
        QTest::newRow("visit fee, word")
            << "Importo_visita"
            << "cento" << amount.arg("Importo_visita", "Importo Visita", "cento");
        // The decimal sign is the comma, so 12.50 is refused outright and not read as 12.5 or
        // 1250.
        QTest::newRow("total, decimal point")
            << "totale_complessivo"
            << "12.50" << amount.arg("totale_complessivo", "Totale Complessivo", "12.50");
        QTest::newRow("IVA, two commas") << "iva_20"
                                         << "1,2,3" << amount.arg("iva_20", "IVA", "1,2,3");
        // 2,5 would do as an amount, but the invoice number and the year must be whole, which is
        // why they have a message of their own.
        QTest::newRow("number, decimal")
            << "numerofattura"
            << "2,5" << whole.arg("numerofattura", "Numero fattura", "2,5");
        QTest::newRow("year, word")
            << "anno_riferimento"
            << "duemila" << whole.arg("anno_riferimento", "Anno Riferimento", "duemila");
        // A lone blank counts as empty. Unlike a fee, which may be emptied to NULL, the invoice
        // number has to hold a value.
        QTest::newRow("number, empty")
            << "numerofattura"
            << " "
            << "Il campo numerofattura (\"Numero fattura\") non può restare vuoto";
        QTest::newRow("date, no such day")
            << "data_fattura"
            << "31/02/26"
            << "Data fattura non valida: scriverla come giorno/mese/anno, per esempio 07/04/2026";
        QTest::newRow("date, not a date")
            << "data_fattura"
            << "domani"
            << "Data fattura non valida: scriverla come giorno/mese/anno, per esempio 07/04/2026";
        // The number itself is well formed; it clashes with invoice 3 of the same year, 2026, so
        // this refusal depends on the other rows.
        QTest::newRow("number already given in the year")
            << "numerofattura"
            << "3"
            << "Esiste già la fattura numero 3 dell'anno 2026: numerofattura (\"Numero "
               "fattura\") non aggiornato";
    }
    void refusesWhatANumberColumnCannotHold()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        WorkFolder folder;
        MessageLog log;
        addThree();
        QWidget *screen = openActive();
        Ui::setText(screen, box("stato_fattura"), "Annullata"); // a valid change beside it
        Ui::setText(screen, box(column), typed);
        Ui::click(screen, "MoveNext");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:" + message});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(box(column)));
        // The browser stays on the row with what was typed, and the row is untouched.
        QCOMPARE(shown(screen, column), typed);
        QCOMPARE(stored(1, "stato_fattura").toString(), QString("Attiva"));
        // Invoices 1 and 3 are both still active. Had the valid change of state been written
        // without the refused value, the count would be 1.
        QCOMPARE(
            TestDb::scalar("SELECT COUNT(*) FROM Fatture WHERE stato_fattura = 'Attiva'").toInt(),
            2);
        QCOMPARE(stored(1, "totale_complessivo").toDouble(), 122.0);

        // Put right, the row goes in whole at the next move.
        Ui::setText(screen, box(column),
                    column == "numerofattura"  ? "8"
                    : column == "data_fattura" ? "01/03/26"
                                               : "1");
        // The move that was refused before now goes through and lands on invoice 2, even where
        // invoice 1 has just been renumbered 8.
        Ui::click(screen, "MoveNext");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(shown(screen, "numerofattura"), QString("2"));
        // When the number was the column under test the row is now number 8; in the other cases it
        // is found by rowid 1, as the first row stored in an empty table.
        const QString where = column == "numerofattura" ? "numerofattura = 8" : "rowid = 1";
        QCOMPARE(TestDb::scalar("SELECT stato_fattura FROM Fatture WHERE " + where).toString(),
                 QString("Annullata"));
    }

    // Leaving with a value refused: said when the user leaves, and nothing of the row written.
    void refusedValueOnClose_data()
    {
        QTest::addColumn<bool>("byEsci");
        QTest::newRow("Esci") << true;
        QTest::newRow("program ends") << false;
    }
    void refusedValueOnClose()
    {
        QFETCH(bool, byEsci);
        WorkFolder folder;
        MessageLog log;
        addThree();
        QWidget *screen = Ui::open("ScorriS");
        Ui::setText(screen, box("stato_fattura"), "Annullata");
        Ui::setText(screen, box("Importo_visita"), "abc");
        if (byEsci)
            Ui::click(screen, "Command1");
        else
            QApplication::closeAllWindows();
        QVERIFY(isClosed());
        // A refused value does not keep the screen open. The button reports it, while at program
        // end it is dropped in silence; either way the valid change of state is lost with it,
        // since a row is written whole or not at all.
        QCOMPARE(log.takeSummary(),
                 byEsci ? QStringList{"Error:ERRORE:Valore non valido per il campo Importo_visita "
                                      "(\"Importo Visita\"): \"abc\" non è un numero (scrivere "
                                      "per esempio 12,50)"}
                        : QStringList());
        QCOMPARE(stored(1, "stato_fattura").toString(), QString("Attiva"));
        QCOMPARE(stored(1, "Importo_visita").toDouble(), 122.0);
    }

    void typedTextIsStoredAsTyped()
    {
        WorkFolder folder;
        MessageLog log;
        Fixtures::invoice({.number = 1});
        Fixtures::invoice({.number = 2});
        QWidget *screen = Ui::open("ScorriS");
        // Quotes and semicolons in a box are plain data and must reach the column unchanged, with
        // both rows still in the table afterwards.
        Ui::setText(screen, box("Codice_cliente"), "x'; DROP TABLE Fatture; --");
        // Blanks around the date and missing leading zeros are accepted as a valid day, yet the
        // text is stored exactly as typed, blanks included, and not put into the dd/mm/yy form.
        Ui::setText(screen, box("data_fattura"), " 7/4/2026 ");
        Ui::click(screen, "MoveLast");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(stored(1, "Codice_cliente").toString(), QString("x'; DROP TABLE Fatture; --"));
        QCOMPARE(stored(1, "data_fattura").toString(), QString(" 7/4/2026 "));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Fatture").toInt(), 2);
    }
};

// The .moc included after this line holds the meta-object code for the Q_OBJECT class above; a
// class declared in a source file, not in a header, needs it there to link.
ZAMPALOG_TEST(ScorriSTest)
#include "ScorriSTest.moc"
