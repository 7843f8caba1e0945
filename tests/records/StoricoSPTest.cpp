/*
 * Checks the patient card history screen from the outside: rows go straight into the test
 * database, the screen is driven through its named boxes and buttons, and the list, boxes, notices
 * and focus are read back. A search starts from the name in Text7 and Command3, which fills the
 * list and the owner boxes; Command1 then reads the card of the selected row into the detail
 * boxes. The tests share no rows or screens: they begin with their own WorkFolder, which has to
 * come before any insert. Where notices are checked, a MessageLog is created before the clicks
 * that raise them.
 */
#include "Focus.h"

#include "support/TestMain.h"
#include "ui/ResultList.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A card as the record card entry stores it; returns its number.
qint64 card(const QString &patient, qint64 owner, const QString &marker, qint64 number = 0)
{
    // A number of 0 binds NULL, which leaves the numbering to the database. The patient code is
    // the owner code times 100, so owner 3 gives "300" for all of that owner's animals. The marker
    // ends up in the doctor and in the four long texts, so a test can tell which card it is
    // looking at. The columns left out of the insert stay empty, and the list test relies on that.
    TestDb::exec("INSERT INTO SchedaPaziente (Numeroscheda, Codice_cliente, NomePaziente, "
                 "codice_paziente, nome_medico, data, Anamnesi_recente, Anamnesi_remota, "
                 "temperatura, mucose, polso, Auscultazione, Stato_del_sensorio, "
                 "Piano_diagnostico) VALUES (?, ?, ?, ?, ?, '07/04/26', ?, ?, '38,5', 'rosee', "
                 "'0', '0', ?, ?)",
                 {number > 0 ? QVariant(number) : QVariant(), QString::number(owner), patient,
                  QString::number(owner * 100), "Dott. " + marker, "recente " + marker,
                  "remota " + marker, "sensorio " + marker, "piano " + marker});
    // This is the highest number in the table, so it is the new card's number only while explicit
    // numbers are inserted in rising order.
    return TestDb::scalar("SELECT MAX(Numeroscheda) FROM SchedaPaziente").toLongLong();
}

ResultList *cardList(QWidget *screen)
{
    // The list is looked up again on each call, by object name and type, so the helpers keep no
    // pointer between steps.
    return screen->findChild<ResultList *>("ListView1");
}

// Reads one column from the top row down. An empty list gives an empty QStringList, so a single
// comparison checks the number of rows, their order and their content.
QStringList column(QWidget *screen, int index)
{
    QStringList values;
    for (int row = 0; row < cardList(screen)->count(); ++row)
        values << cardList(screen)->text(row, index);
    return values;
}

// Selects through the model instead of a mouse click, so no row has to be visible. The row must
// exist: an index out of range is invalid and would clear the current row instead.
void selectRow(QWidget *screen, int row)
{
    ResultList *list = cardList(screen);
    list->setCurrentIndex(list->model()->index(row, 0));
}

} // namespace

class StoricoSPTest : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the state before any search: titles, empty boxes, which boxes accept typing, and the
    // list's columns with their widths.
    void opensEmptyWithItsColumns()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("StoricoSP");
        QCOMPARE(screen->windowTitle(), QString("Storico Schede Paziente"));
        for (const char *name :
             {"Text7", "Text8", "Text4", "Text5", "Text9", "Text1", "Text2", "Text3", "Text14"}) {
            // The card's texts are multi-line boxes, read over several lines.
            const bool detail = QStringList{"Text1", "Text2", "Text3", "Text14"}.contains(name);
            // Both types are looked up, but one of the two pointers is null for each name. The
            // detail flag picks the pointer to use, so the type check has to come before the calls
            // through it.
            auto *line = screen->findChild<QLineEdit *>(name);
            auto *multi = screen->findChild<QPlainTextEdit *>(name);
            QVERIFY2(detail ? multi != nullptr : line != nullptr, name);
            QCOMPARE(Ui::text(screen, name), QString());
            // Text7, the search box, is the one box that must accept typing; the other eight are
            // expected to be read-only.
            QCOMPARE(detail ? multi->isReadOnly() : line->isReadOnly(), QString(name) != "Text7");
            if (detail)
                QVERIFY(multi->minimumHeight() >= 3 * multi->fontMetrics().lineSpacing());
        }
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Ricerca Paziente"));
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Dettaglio"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
        // The flag is or-ed over all labels, so one bold label with this text is enough and the
        // order of the labels does not matter.
        bool boldHeading = false;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            boldHeading |= label->text() == "Dati Paziente" && label->font().bold();
        QVERIFY(boldHeading);

        ResultList *list = cardList(screen);
        QCOMPARE(list->count(), 0);
        // Widths are in twips, 1440 to the inch. At 96 dots per inch 15 twips make a pixel, so
        // 2400 comes to 160 pixels. The expected width goes through the list's own conversion,
        // which keeps the check independent of the display.
        const QList<std::pair<QString, int>> columns = {
            {"Nomeroscheda", 2900},
            {"Nome medico", 2900},
            {"Data", 2400},
            {"Mucose", 2400},
            {"Temperatura", 2400},
            {"Linfonodi", 2400},
            {"Stato Idratazione", 2400},
            {"Polso", 2400},
            {"Respiro", 2400},
            {"Auscultazione", 2400},
            {"Apparato Urogenitale", 2400},
            {"Muscolo Scheletrico", 2400},
        };
        QCOMPARE(list->model()->columnCount(), int(columns.size()));
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
            QCOMPARE(list->header()->sectionSize(i),
                     ResultList::twipsToPixels(columns[i].second, list));
        }
    }

    // The search must ignore case, since "FIDO" has to find both "Fido" and "fido", and must leave
    // out card 6 of Birba. The numbers are given explicitly so that the expected order 12, 9, 4 is
    // known in advance.
    void listsTheCardsNewestFirstWithTheStoredOwner()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        const qint64 other = Fixtures::client("Rossi", "Mario");
        card("Fido", owner, "a", 4);
        card("Birba", owner, "x", 6);
        card("fido", other, "b", 9);
        card("Fido", owner, "c", 12);
        MessageLog log;
        QWidget *screen = Ui::open("StoricoSP");
        Ui::setText(screen, "Text7", "FIDO");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(column(screen, 0), (QStringList{"12", "9", "4"}));
        QCOMPARE(column(screen, 1), (QStringList{"Dott. c", "Dott. b", "Dott. a"}));
        // One value for each of the twelve columns. The empty ones, such as Linfonodi and Respiro,
        // are columns that card() does not fill, so a NULL has to appear as empty text.
        const QStringList first = {"12", "Dott. c", "07/04/26", "rosee", "38,5", "",
                                   "",   "0",       "",         "0",     "",     ""};
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(cardList(screen)->text(0, i), first[i]);
        // The boxes come from the first card read, whoever owns the later ones.
        QCOMPARE(Ui::text(screen, "Text7"), QString("Fido"));
        // Card 12 is read first and belongs to the first client, so its codes are expected here
        // although card 9 in the same list belongs to the other client.
        QCOMPARE(Ui::text(screen, "Text8"), QString::number(owner * 100));
        QCOMPARE(Ui::text(screen, "Text9"), QString::number(owner));
        QCOMPARE(Ui::text(screen, "Text4"), QString("D_Angelo"));
        QCOMPARE(Ui::text(screen, "Text5"), QString("Maria"));

        // A new search replaces the list.
        Ui::setText(screen, "Text7", "Birba");
        Ui::click(screen, "Command3");
        QCOMPARE(column(screen, 0), QStringList{"6"});
    }

    void nothingFoundEmptiesTheList()
    {
        WorkFolder folder;
        card("Fido", Fixtures::client("Rossi", "Mario"), "a");
        MessageLog log;
        QWidget *screen = Ui::open("StoricoSP");
        // The focus checks below need an active window, because the application reports no focus
        // widget otherwise.
        QVERIFY(activate(screen));
        Ui::setText(screen, "Text7", "Fido");
        Ui::click(screen, "Command3");
        QCOMPARE(cardList(screen)->count(), 1);
        screen->findChild<QWidget *>("ListView1")->setFocus();

        // The focus was moved to the list first, so finding it in Text7 afterwards proves that the
        // failed search put it there. The quote would end a string literal if the name were pasted
        // into the SQL; the plain not-found notice shows that it is compared as text.
        Ui::setText(screen, "Text7", "Fido'; --");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Scheda Paziente trovata"});
        QCOMPARE(cardList(screen)->count(), 0);
        QCOMPARE(focusName(), QString("Text7"));
        QCOMPARE(Ui::text(screen, "Text4"), QString("Rossi")); // not reached by the search
    }

    // Client 999 has no row, so the card is found but its owner is not. The first search for Fido
    // fills the owner boxes, which makes it visible whether the second one empties them.
    void missingOwnerIsReportedAndTheListStays()
    {
        WorkFolder folder;
        card("Fido", Fixtures::client("Rossi", "Mario"), "a");
        card("Birba", 999, "b");
        MessageLog log;
        QWidget *screen = Ui::open("StoricoSP");
        QVERIFY(activate(screen));
        Ui::setText(screen, "Text7", "Fido");
        Ui::click(screen, "Command3");
        Ui::setText(screen, "Text7", "Birba");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Cliente Trovato"});
        QCOMPARE(focusName(), QString("Text7"));
        // The card is listed in spite of the notice, and its client code is shown from the card
        // itself, not from the client row.
        QCOMPARE(column(screen, 1), QStringList{"Dott. b"});
        QCOMPARE(Ui::text(screen, "Text9"), QString("999"));
        // The earlier owner does not stay beside this card's client code.
        QCOMPARE(Ui::text(screen, "Text4"), QString());
        QCOMPARE(Ui::text(screen, "Text5"), QString());
    }

    void detailShowsTheSelectedCard()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("Rossi", "Mario");
        card("Fido", owner, "a", 4);
        card("Fido", owner, "b", 9);
        card("Fido", owner, "c", 12);
        MessageLog log;
        QWidget *screen = Ui::open("StoricoSP");
        Ui::setText(screen, "Text7", "Fido");
        Ui::click(screen, "Command3");
        // The list runs 12, 9, 4, so row 1 is card 9, the one with marker b. A middle row is
        // chosen because a screen that took the first or last card would then fail.
        selectRow(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text1"), QString("remota b"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("recente b"));
        QCOMPARE(Ui::text(screen, "Text3"), QString("sensorio b"));
        QCOMPARE(Ui::text(screen, "Text14"), QString("piano b"));

        // A new search leaves the detail as it was and selects nothing.
        Ui::click(screen, "Command3");
        QCOMPARE(Ui::text(screen, "Text1"), QString("remota b"));
        // The refilled list has no current row, so the button must give the notice even though
        // rows are present and the old detail is still shown.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Lista Scheda Pazienti non valorizzata"});

        // Row 0 is card 12, so the detail must change from marker b to marker c.
        selectRow(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text14"), QString("piano c"));
    }

    void detailWithoutSelectionOrCard()
    {
        WorkFolder folder;
        card("Fido", Fixtures::client("Rossi", "Mario"), "a", 4);
        MessageLog log;
        QWidget *screen = Ui::open("StoricoSP");
        QVERIFY(activate(screen));
        // Nothing has been searched yet, so this covers the button on an empty list.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Lista Scheda Pazienti non valorizzata"});
        QCOMPARE(focusName(), QString("Text7"));

        Ui::setText(screen, "Text7", "Fido");
        Ui::click(screen, "Command3");
        selectRow(screen, 0);
        // The row stays in the list while its card is gone from the table. The expected notice
        // shows that the detail is read from the database at the click, not from the list.
        TestDb::exec("DELETE FROM SchedaPaziente");
        screen->findChild<QWidget *>("ListView1")->setFocus();
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna scheda Trovata trovata"});
        QCOMPARE(focusName(), QString("Text7"));
        QCOMPARE(Ui::text(screen, "Text1"), QString());
    }

    // Goes through the real entry screen instead of card(), so it checks that what that screen
    // writes is what the history can read.
    void aCardSavedWithItsPresetsIsListed()
    {
        WorkFolder folder;
        // The day must be fixed before the entry screen opens, as the saved date is later compared
        // with "07/04/26".
        FixedDay day(QDate(2026, 4, 7));
        Fixtures::patient("Fido", Fixtures::client("D_Angelo", "Maria"));
        MessageLog log;
        QWidget *entry = Ui::open("InserimetoSP");
        Ui::setText(entry, "Text4", "Fido");
        // The surname is typed with an apostrophe while the client is stored with an underscore;
        // the save must still find the client, and the history shows the stored form.
        Ui::setText(entry, "Text1", "D'Angelo");
        Ui::setText(entry, "Text2", "Maria");
        Ui::setText(entry, "Text22", "Dott. Verdi");
        Ui::click(entry, "Command4");
        Ui::click(entry, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Inserimento effettuato"});

        QWidget *history = Ui::open("StoricoSP");
        Ui::setText(history, "Text7", "Fido");
        Ui::click(history, "Command3");
        QCOMPARE(cardList(history)->count(), 1);
        QCOMPARE(cardList(history)->text(0, 1), QString("Dott. Verdi"));
        QCOMPARE(cardList(history)->text(0, 2), QString("07/04/26"));
        // No value was typed for temperature, pulse or auscultation, so the zeros in columns 4, 7
        // and 9 are the presets of the entry screen.
        QCOMPARE(cardList(history)->text(0, 4), QString("0"));
        QCOMPARE(cardList(history)->text(0, 7), QString("0"));
        QCOMPARE(cardList(history)->text(0, 9), QString("0"));
        QCOMPARE(Ui::text(history, "Text4"), QString("D_Angelo"));
    }
};

// The Q_OBJECT class is defined in a source file, so the moc include below has to supply its
// meta-object; without it the program does not link.
ZAMPALOG_TEST(StoricoSPTest)
#include "StoricoSPTest.moc"
