/*
 * Drives the client modification and deletion screens as a user would: type a surname and first
 * name, search, choose a line, show its detail, then modify or delete. The outcome is checked in
 * three places: the messages logged, the widgets, and the rows left in Anagrafica and Animali.
 * ClientPanelTest covers the steps the two screens share, while ModificaATest and CancellaATest
 * cover what Command4 does on each. The difference to keep in mind is the target: a modification
 * writes the client whose detail is shown, a deletion removes the client of the line now chosen.
 * Each case makes its own WorkFolder before it stores clients or opens a screen.
 */
#include "clients/RegisterFixtures.h"
#include "support/Answers.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

using namespace Register;

namespace {

// Detail boxes of the modification and deletion screens, in the order of their columns.
const QStringList detailBoxes = {"Text12", "Text20", "Text3",  "Text4",  "Text5",  "Text6",
                                 "Text2",  "Text10", "Text1",  "Text18", "Text19", "Text11",
                                 "Text15", "Text13", "Text14", "Text16", "Text17"};
// Runs parallel to detailBoxes: the box at index i shows the column at index i, so Text3 at 2 is
// citta and Text1 at 8 is tipo_persona. A box added or moved in one list must be added or moved in
// the other, or the loops below compare the wrong pairs.
const QStringList detailColumns = {
    "cognome",        "nome",           "citta",          "provincia",     "cap",
    "indirizzo",      "nato_a",         "sesso",          "tipo_persona",  "partita_iva",
    "codice_fiscale", "tel_abitazione", "tel_secondario", "tel_cellulare", "e_mail",
    "registrato_da",  "registrato_il"};

// Gives each detail column a value that names both client and column, as "first-citta", so a value
// from the wrong client or in the wrong box shows up at once. The loop starts at 2 because surname
// and first name are passed to Fixtures::client on their own.
QVariantMap clientValues(const QString &tag)
{
    QVariantMap values;
    for (int i = 2; i < detailColumns.size(); ++i)
        values.insert(detailColumns[i], tag + "-" + detailColumns[i]);
    return values;
}

// Types both names and presses Command3. Cases that called exposed() earlier go on using that
// pointer after this call, so they count on Ui::open giving back the screen that is already open.
QWidget *search(const QString &screenName, const QString &surname, const QString &firstName)
{
    QWidget *screen = Ui::open(screenName);
    Ui::setText(screen, "Text7", surname);
    Ui::setText(screen, "Text8", firstName);
    Ui::click(screen, "Command3");
    return screen;
}

// For the cases that check the focus: QApplication::focusWidget() is null unless a window of the
// program is active, so the screen is first waited for and then activated. A failure ends the
// program through qFatal, since QVERIFY returns without a value and cannot be used in a function
// that returns a pointer.
QWidget *exposed(const QString &screenName)
{
    QWidget *screen = Ui::open(screenName);
    if (!QTest::qWaitForWindowExposed(screen))
        qFatal("not exposed");
    screen->activateWindow();
    return screen;
}

} // namespace

// The search-and-select panel, shared by the client modification and deletion screens: each
// case runs on both.
class ClientPanelTest : public QObject
{
    Q_OBJECT

    void bothScreens()
    {
        // Not a slot, so Qt Test does not take it for a case of its own; the _data slots call it
        // to run their case once for each screen.
        QTest::addColumn<QString>("screenName");
        QTest::newRow("ModificaA") << "ModificaA";
        QTest::newRow("CancellaA") << "CancellaA";
    }

private slots:
    void opensEmpty_data() { bothScreens(); }
    void opensEmpty()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        QWidget *screen = Ui::open(screenName);
        QVERIFY(Form::isRequired(box(screen, "Text7")));
        QVERIFY(Form::isRequired(box(screen, "Text8")));
        for (const QString &name : detailBoxes + QStringList{"Text7", "Text8"})
            QVERIFY2(box(screen, name)->text().isEmpty(), qPrintable(name));
        // The order of these columns holds for the other cases too: line() gives code, surname and
        // first name, and column 0 is the code.
        QCOMPARE(headings(screen), expectedHeadings(screen, {{"Codice Cliente", 2900},
                                                             {"Cognome Cliente", 2400},
                                                             {"Nome Cliente", 2400}}));
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Ricerca Soggetto"));
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Dettaglio"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
    }

    void missingSearchField_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A field of blanks counts as missing, and the surname is looked at first: with both
        // fields empty only "Inserire il Cognome" appears, and the focus goes to Text7. The first
        // name is complained of only once there is a surname.
        for (const char *name : {"ModificaA", "CancellaA"}) {
            QTest::addRow("%s, nothing", name) << name << ""
                                               << ""
                                               << "Inserire il Cognome"
                                               << "Text7";
            QTest::addRow("%s, blank surname", name) << name << "   "
                                                     << "Anna"
                                                     << "Inserire il Cognome"
                                                     << "Text7";
            QTest::addRow("%s, no first name", name) << name << "Rossi"
                                                     << " "
                                                     << "Inserire il Nome"
                                                     << "Text8";
        }
    }
    // With a beep; the list of an earlier search is emptied.
    void missingSearchField()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposed(screenName);
        // A successful search comes first, because the empty list at the end proves something only
        // if a line stood there before.
        search(screenName, "Rossi", "Anna");
        QCOMPARE(list(screen)->count(), 1);
        Ui::setText(screen, "Text7", surname);
        Ui::setText(screen, "Text8", firstName);
        Ui::click(screen, "Command3");
        // takeSummary() also empties the log, so each comparison covers just the messages since
        // the one before.
        QCOMPARE(log.takeSummary(), (QStringList{"Error:ERRORE:" + message, "Beep"}));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(list(screen)->count(), 0);
    }

    // A company has no first name: its name alone finds it, and it is modified or deleted as
    // any client. A person of the same surname is not listed.
    void companyFoundByNameAlone_data() { bothScreens(); }
    // The person and the company share the surname "Canile Sereno", so only the blank first name
    // tells them apart. The rest of the case takes the company through Command4, by the branch
    // that fits the screen.
    void companyFoundByNameAlone()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        Fixtures::client("Canile Sereno", "Mario");
        const qint64 company =
            Fixtures::client("Canile Sereno", "", {{"tipo_persona", "Giuridica"}});
        MessageLog log;
        QWidget *screen = exposed(screenName);
        // Lower case and a blank first name on purpose: case does not matter to the search, and "
        // " counts as no first name. Text7 then takes the spelling as stored, "Canile Sereno".
        search(screenName, "canile sereno", " ");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(list(screen)->count(), 1);
        QCOMPARE(Ui::text(screen, "Text7"), QString("Canile Sereno"));
        pick(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        if (screenName == "ModificaA") {
            // Saving works on the client shown, which is why Command1 was pressed before; the
            // blank first name of a company does not stop it.
            Ui::setText(screen, "Text3", "Napoli");
            Ui::click(screen, "Command4");
            QCOMPARE(log.takeSummary(),
                     QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
            QCOMPARE(
                TestDb::scalar("SELECT citta FROM Anagrafica WHERE Codice_cliente = ?", {company})
                    .toString(),
                QString("Napoli"));
        } else {
            // The answer has to be set before the click, as the question is asked while the click
            // is handled.
            log.answer(true);
            Ui::click(screen, "Command4");
            QCOMPARE(log.takeSummary(),
                     (QStringList{"Confirmation:CONFERMA:Cancellare il cliente Canile Sereno?",
                                  "Confirmation:CONFERMA:Cancellazione effettuata"}));
            QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Anagrafica WHERE Codice_cliente = ?",
                                    {company})
                         .toInt(),
                     0);
            // The one client left is the person of the same surname.
            QCOMPARE(count("Anagrafica"), 1);
        }
    }

    // The owner's word on the reminders is shown with the client and changed with the rest.
    void modificationChangesTheConsentToReminders()
    {
        WorkFolder folder;
        // Stored with "no", so that the unchecked box further down comes from the row and the
        // first save has a refusal to preserve.
        const qint64 refused =
            Fixtures::client("Rossi", "Ada", {{"consenso_promemoria", "no"}, {"citta", "Roma"}});
        MessageLog log;
        QWidget *screen = exposed("ModificaA");
        auto *consent = screen->findChild<QCheckBox *>("Check1");
        QVERIFY(consent);
        search("ModificaA", "Rossi", "Ada");
        pick(screen, 0);
        Ui::click(screen, "Command1");
        QVERIFY(!consent->isChecked());
        // The first save changes only the town: the consent must be written back as "no", not lost
        // or turned into "si" by a save that did not touch it.
        Ui::setText(screen, "Text3", "Napoli");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        // Reads the row anew at each call, so the same lambda serves after both saves. If the row
        // were gone, value(0) would give an empty map and the comparisons would fail rather than
        // crash.
        const auto stored = [refused] {
            return TestDb::rows("SELECT citta, consenso_promemoria FROM Anagrafica WHERE "
                                "Codice_cliente = ?",
                                {refused})
                .value(0);
        };
        QCOMPARE(stored().value("consenso_promemoria").toString(), "no");
        QCOMPARE(stored().value("citta").toString(), "Napoli");
        // No new search or detail is needed for the second save: the client shown stays the one
        // that is written.
        consent->setChecked(true);
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(stored().value("consenso_promemoria").toString(), "si");
    }

    void nothingFound_data() { bothScreens(); }
    // Three ways to miss: a first name longer than the stored one, a dash for a company, which is
    // not the same as a blank, and a surname with a quote and SQL marks, which is looked for as
    // plain text. Both clients are still there at the end.
    void nothingFound()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        Fixtures::client("Acme", "", {{"tipo_persona", "Giuridica"}});
        MessageLog log;
        QWidget *screen = exposed(screenName);
        for (const auto &[surname, firstName] : QList<std::pair<QString, QString>>{
                 {"Rossi", "Anna Maria"}, {"Acme", "-"}, {"Rossi'; --", "Anna"}}) {
            Ui::setText(screen, "Text8", firstName);
            Ui::setText(screen, "Text7", surname);
            // The focus is put in the other box first, so that finding it in Text7 afterwards
            // shows that the notice moved it.
            box(screen, "Text8")->setFocus();
            Ui::click(screen, "Command3");
            QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto trovato"});
            QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
            // A search without result leaves the surname as typed; only a hit replaces it with the
            // stored spelling.
            QCOMPARE(Ui::text(screen, "Text7"), surname);
        }
        QCOMPARE(count("Anagrafica"), 2);
    }

    // Lines in reverse query order, surnames with apostrophes; the search boxes take the first
    // row's names.
    void searchListsClients_data() { bothScreens(); }
    // The three clients differ in a single respect each: Mario has another first name and must be
    // left out, while the third differs from the first in case alone and must be listed. Surnames
    // are stored with an underscore and shown with an apostrophe, so "d'ANGELO" finds "D_Angelo"
    // and "d_angelo".
    void searchListsClients()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        const qint64 first = Fixtures::client("D_Angelo", "Maria");
        Fixtures::client("D_Angelo", "Mario");
        const qint64 second = Fixtures::client("d_angelo", "MARIA");
        MessageLog log;
        QWidget *screen = search(screenName, "d'ANGELO", "maria");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(column(screen, 0), (QStringList{QString::number(second), QString::number(first)}));
        QCOMPARE(line(screen, 1), (QStringList{QString::number(first), "D'Angelo", "Maria"}));
        QCOMPARE(line(screen, 0), (QStringList{QString::number(second), "d'angelo", "MARIA"}));
        QCOMPARE(Ui::text(screen, "Text7"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("Maria"));
    }

    // More namesakes than a list reads at once (it reads them by blocks as they are shown): the
    // boxes still take the first client found, and a line's detail is that line's client.
    void manyNamesakes_data() { bothScreens(); }
    void manyNamesakes()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        constexpr int Namesakes = 2100; // more than a list reads whole
        std::vector<qint64> codes;
        {
            // One transaction holds all the rows, and the braces end it and its connection before
            // the screen searches. A failed QVERIFY inside leaves the case before the commit.
            const Connection db;
            Transaction transaction(db);
            for (int i = 0; i < Namesakes; ++i) {
                // Even numbers get "D_Angelo" and odd ones "d_angelo"; number 0 alone has "maria"
                // in lower case, which lets the check on Text8 recognise the first client among
                // 2100.
                codes.push_back(Sql::insert(db, "Anagrafica",
                                            {{"cognome", i % 2 ? "d_angelo" : "D_Angelo"},
                                             {"nome", i == 0 ? "maria" : "Maria"},
                                             {"citta", QString("Città %1").arg(i)}}));
                QVERIFY(codes.back() > 0);
                if (i % 3 == 0) // someone else between the namesakes
                    QVERIFY(Sql::insert(db, "Anagrafica", {{"cognome", "D_Angelo"}}) > 0);
            }
            QVERIFY(transaction.commit());
        }
        MessageLog log;
        QWidget *screen = search(screenName, "D'ANGELO", "MARIA");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(list(screen)->count(), Namesakes);
        QCOMPARE(Ui::text(screen, "Text7"), QString("D'Angelo"));
        QCOMPARE(Ui::text(screen, "Text8"), QString("maria"));
        for (const int row : {0, 1, 1049, Namesakes - 1}) {
            const int i = Namesakes - 1 - row;
            QCOMPARE(line(screen, row),
                     (QStringList{QString::number(codes[static_cast<std::size_t>(i)]),
                                  i % 2 ? "d'angelo" : "D'Angelo", i == 0 ? "maria" : "Maria"}));
        }
        // The detail is asked for a line far down the list: 2100 - 1 - 1049 = 1050, so the town
        // must be "Città 1050".
        pick(screen, 1049);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text3"), QString("Città %1").arg(Namesakes - 1 - 1049));
    }

    void detailShowsTheLinesClient_data() { bothScreens(); }
    void detailShowsTheLinesClient()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        const qint64 first = Fixtures::client("D_Angelo", "Maria", clientValues("first"));
        const qint64 second = Fixtures::client("D_Angelo", "Maria", clientValues("second"));
        MessageLog log;
        QWidget *screen = search(screenName, "D'Angelo", "Maria");
        pick(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        // Unlike the list and Text7, which show "D'Angelo", the detail shows the underscore.
        QCOMPARE(Ui::text(screen, "Text12"), QString("D_Angelo")); // as stored
        QCOMPARE(Ui::text(screen, "Text20"), QString("Maria"));
        for (int i = 2; i < detailBoxes.size(); ++i)
            QCOMPARE(Ui::text(screen, detailBoxes[i]), "first-" + detailColumns[i]);
        // A second detail replaces the first, though the search is not repeated.
        pick(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text3"), QString("second-citta"));
        Q_UNUSED(first);
        Q_UNUSED(second);

        // A new search leaves the detail as it was.
        Ui::setText(screen, "Text7", "Nessuno");
        Ui::click(screen, "Command3");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto trovato"});
        QCOMPARE(Ui::text(screen, "Text3"), QString("second-citta"));
    }

    // However the line was chosen (a click, the keyboard, one cell selected by the program),
    // the line counts.
    void lineChosenByAnyCell_data() { bothScreens(); }
    void lineChosenByAnyCell()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        Fixtures::client("Rossi", "Anna", {{"citta", "Milano"}});
        MessageLog log;
        QWidget *screen = search(screenName, "Rossi", "Anna");
        ResultList *view = list(screen);
        view->selectionModel()->select(view->model()->index(1, 2),
                                       QItemSelectionModel::ClearAndSelect);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text3"), QString("Roma"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Up);
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text3"), QString("Milano"));
    }

    void detailWithoutLine_data() { bothScreens(); }
    // Command1 is tried twice, with an empty list and with a list in which nothing is chosen. The
    // second shows that a search does not choose a line by itself, even when it finds one client
    // only.
    void detailWithoutLine()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposed(screenName);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Selezionare il Soggetto dalla Lista"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        search(screenName, "Rossi", "Anna");
        // Moves the focus away, so that the check on Text7 below is not met by where the first
        // notice had left it.
        box(screen, "Text8")->setFocus();
        Ui::click(screen, "Command1"); // listed, but no line chosen
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Selezionare il Soggetto dalla Lista"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        QCOMPARE(Ui::text(screen, "Text3"), QString());
    }

    void detailOfARemovedClient_data() { bothScreens(); }
    // The client goes after it was listed: the line is still there, but the detail reads the
    // database again and finds nothing, so the boxes stay empty. The notice is spelled "Trovato"
    // here, with a capital, and "trovato" after a search without result; the comparisons tell the
    // two apart.
    void detailOfARemovedClient()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        const qint64 code = Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        MessageLog log;
        QWidget *screen = exposed(screenName);
        search(screenName, "Rossi", "Anna");
        pick(screen, 0);
        TestDb::exec("DELETE FROM Anagrafica WHERE Codice_cliente = ?", {code});
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto Trovato"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        QCOMPARE(Ui::text(screen, "Text3"), QString());
    }
};

// Modification: Command4 writes the detail boxes to the client last shown with Command1, whichever
// line is chosen by then.
class ModificaATest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsLook()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("ModificaA");
        QCOMPARE(screen->windowTitle(), QString("Modifica Soggetto"));
        // Red marks the surname and first name of the detail on this screen; the deletion screen
        // is checked not to have it on the surname.
        QCOMPARE(background(screen, "Text12"), QColor(255, 0, 0));
        QCOMPARE(background(screen, "Text20"), QColor(255, 0, 0));
        for (const QString &name : detailBoxes)
            QVERIFY2(box(screen, name)->isEnabled() && !box(screen, name)->isReadOnly(),
                     qPrintable(name));
        QCOMPARE(screen->findChild<QPushButton *>("Command4")->text(), QString("Modifica"));
    }

    // Changes the boxes from index 2 on, and the first name, of one of two namesakes, and reads
    // the row back column by column. The surname is left as the detail shows it, and the other
    // client must keep its own values.
    void modifyStoresEveryBox()
    {
        WorkFolder folder;
        const qint64 code = Fixtures::client("D_Angelo", "Maria", clientValues("old"));
        const qint64 other = Fixtures::client("D_Angelo", "Maria", clientValues("other"));
        MessageLog log;
        QWidget *screen = search("ModificaA", "D'Angelo", "Maria");
        pick(screen, 1);
        Ui::click(screen, "Command1");
        for (int i = 2; i < detailBoxes.size(); ++i)
            Ui::setText(screen, detailBoxes[i], "new-" + detailColumns[i]);
        // Replaces the "new-tipo_persona" written by the loop above, which is why the comparison
        // of the columns further down leaves that one out.
        Ui::setText(screen, "Text1", "Qualsiasi"); // no list limits "Tipo Persona" here
        Ui::setText(screen, "Text20", "Maria Luisa");
        // The boxes hold no valid codes: each is asked about, and kept.
        const Answers yes(true);
        // The order is part of the check: tax code, VAT number, CAP, province, which is not the
        // order of the boxes. Answering yes to all four lets the save go on to its own
        // confirmation.
        const QStringList asked{
            "Confirmation:CONFERMA:Codice fiscale non valido: salvare comunque?",
            "Confirmation:CONFERMA:Partita IVA non valida: salvare comunque?",
            "Confirmation:CONFERMA:CAP non valido: salvare comunque?",
            "Confirmation:CONFERMA:Provincia non valida: salvare comunque?"};
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 asked + QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        const QVariantMap row =
            TestDb::rows("SELECT * FROM Anagrafica WHERE Codice_cliente = ?", {code}).first();
        QCOMPARE(row["cognome"].toString(), QString("D_Angelo")); // unchanged underscore kept
        QCOMPARE(row["nome"].toString(), QString("Maria Luisa"));
        QCOMPARE(row["tipo_persona"].toString(), QString("Qualsiasi"));
        for (int i = 2; i < detailColumns.size(); ++i) {
            if (detailColumns[i] != "tipo_persona")
                QCOMPARE(row[detailColumns[i]].toString(), "new-" + detailColumns[i]);
        }
        // The namesake's town is untouched: the update goes by client code, not by surname and
        // first name.
        QCOMPARE(TestDb::scalar("SELECT citta FROM Anagrafica WHERE Codice_cliente = ?", {other})
                     .toString(),
                 QString("other-citta"));
        // The list is not refreshed.
        QCOMPARE(line(screen, 1).at(2), QString("Maria"));

        // Saving again without any change asks the same four questions and confirms as before. It
        // stays an update, so there are still two clients.
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 asked + QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(count("Anagrafica"), 2);
    }

    // An apostrophe typed becomes an underscore, each of them: "Dell'Acqua D'Oria" is stored as
    // "Dell_Acqua D_Oria". Nothing else is altered, so outer blanks are not trimmed, and an empty
    // surname is accepted, although the search on the same screen requires one.
    void surnameIsStoredInItsStorageForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("apostrophe") << "D'Angelo"
                                    << "D_Angelo";
        QTest::newRow("two apostrophes") << "Dell'Acqua D'Oria"
                                         << "Dell_Acqua D_Oria";
        QTest::newRow("emptied") << ""
                                 << "";
        QTest::newRow("blanks kept") << " Rossi "
                                     << " Rossi ";
    }
    void surnameIsStoredInItsStorageForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WorkFolder folder;
        const qint64 code = Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = search("ModificaA", "Rossi", "Anna");
        pick(screen, 0);
        Ui::click(screen, "Command1");
        Ui::setText(screen, "Text12", typed);
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT cognome FROM Anagrafica WHERE Codice_cliente = ?", {code})
                     .toString(),
                 stored);
    }

    void modifyWritesTheShownClient()
    {
        WorkFolder folder;
        const qint64 shown = Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        const qint64 picked = Fixtures::client("Rossi", "Anna", {{"citta", "Milano"}});
        MessageLog log;
        QWidget *screen = search("ModificaA", "Rossi", "Anna");
        pick(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text3"), QString("Roma"));
        pick(screen, 0);
        Ui::setText(screen, "Text3", "Napoli");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        QCOMPARE(TestDb::scalar("SELECT citta FROM Anagrafica WHERE Codice_cliente = ?", {shown})
                     .toString(),
                 QString("Napoli"));
        QCOMPARE(TestDb::scalar("SELECT citta FROM Anagrafica WHERE Codice_cliente = ?", {picked})
                     .toString(),
                 QString("Milano"));
    }

    // A chosen line is not enough for a save: until Command1 has shown a client there is none to
    // write to, even if a box was filled by hand. The notice is the same as for a detail without a
    // line, and the stored town stays Roma.
    void modifyWithoutShownClient()
    {
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        MessageLog log;
        QWidget *screen = exposed("ModificaA");
        search("ModificaA", "Rossi", "Anna");
        pick(screen, 0); // chosen, but never shown
        Ui::setText(screen, "Text3", "Napoli");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Selezionare il Soggetto dalla Lista"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        QCOMPARE(TestDb::scalar("SELECT citta FROM Anagrafica").toString(), QString("Roma"));
    }

    // Shown, then removed from the database before the save. The update meets no row, which must
    // be told with a notice instead of a confirmation, and the count of 0 shows that the client is
    // not inserted again.
    void modifyARemovedClient()
    {
        WorkFolder folder;
        const qint64 code = Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposed("ModificaA");
        search("ModificaA", "Rossi", "Anna");
        pick(screen, 0);
        Ui::click(screen, "Command1");
        TestDb::exec("DELETE FROM Anagrafica WHERE Codice_cliente = ?", {code});
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto Trovato"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        QCOMPARE(count("Anagrafica"), 0);
    }
};

// Deletion: the detail is there only to be read, and Command4 acts on the line chosen in the list,
// after a question.
class CancellaATest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsLook()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("CancellaA");
        QCOMPARE(screen->windowTitle(), QString("Cancella Anagrafe"));
        // Disabled, where the modification screen has them enabled; the search boxes must stay
        // usable.
        for (const QString &name : detailBoxes)
            QVERIFY2(!box(screen, name)->isEnabled(), qPrintable(name));
        QVERIFY(box(screen, "Text7")->isEnabled());
        QVERIFY(background(screen, "Text12") != QColor(255, 0, 0));
        QCOMPARE(screen->findChild<QPushButton *>("Command4")->text(), QString("Elimina"));
    }

    // The deletion asks first, naming the client and what becomes of its animals; "No", the
    // default, deletes nothing.
    void deletionAsksFirst_data()
    {
        // The question depends on the number of animals: none leaves them out, one gives its name,
        // more give just the count, as "i suoi 2 animali". The client is named with the
        // apostrophe, "D'Amico", though stored as "D_Amico".
        QTest::addColumn<QStringList>("animals");
        QTest::addColumn<QString>("question");
        QTest::newRow("no animal") << QStringList() << "Cancellare il cliente D'Amico Anna?";
        QTest::newRow("one animal")
            << QStringList{"Fido"}
            << "Cancellare il cliente D'Amico Anna e lasciare senza proprietario il suo animale "
               "Fido?";
        QTest::newRow("two animals")
            << QStringList{"Fido", "Birba"}
            << "Cancellare il cliente D'Amico Anna e lasciare senza proprietario i suoi 2 animali?";
    }
    // No answer is set on the log, so the question gets the default. Command1 is not pressed
    // either: choosing a line is enough to delete. The summary must hold the question alone, with
    // no "Cancellazione effettuata" after it, and both tables keep their rows.
    void deletionAsksFirst()
    {
        QFETCH(QStringList, animals);
        QFETCH(QString, question);
        WorkFolder folder;
        const qint64 client = Fixtures::client("D_Amico", "Anna");
        for (const QString &animal : animals)
            Fixtures::patient(animal, client);
        MessageLog log;
        QWidget *screen = search("CancellaA", "D'Amico", "Anna");
        pick(screen, 0);
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:" + question});
        QCOMPARE(count("Anagrafica"), 1);
        QCOMPARE(count("Animali"), int(animals.size()));
    }

    // The line clicked last decides, whatever the detail shows; other tables keep their rows.
    void deletesTheSelectedLine()
    {
        WorkFolder folder;
        const qint64 shown = Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        const qint64 picked = Fixtures::client("Rossi", "Anna", {{"citta", "Milano"}});
        Fixtures::patient("Fido", picked);
        MessageLog log;
        QWidget *screen = search("CancellaA", "Rossi", "Anna");
        pick(screen, 1);
        Ui::click(screen, "Command1");
        // Chosen after the detail of the other client was shown, so that shown and chosen client
        // differ when Command4 is pressed.
        pick(screen, 0);
        log.answer(true);
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 (QStringList{"Confirmation:CONFERMA:Cancellare il cliente Rossi Anna e lasciare "
                              "senza proprietario il suo animale Fido?",
                              "Confirmation:CONFERMA:Cancellazione effettuata"}));
        QCOMPARE(TestDb::scalar("SELECT Codice_cliente FROM Anagrafica").toLongLong(), shown);
        // The animal outlives its owner's row: it is left without an owner, as the question said.
        QCOMPARE(count("Animali"), 1);
        // Nothing is refreshed: the line and the detail stay.
        QCOMPARE(list(screen)->count(), 2);
        QCOMPARE(Ui::text(screen, "Text3"), QString("Roma"));

        // The line is still chosen, but its client is gone: the notice comes in place of the
        // question, so the client is looked up before anything is asked. The other client is not
        // deleted instead.
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Soggetto Trovato"});
        QCOMPARE(count("Anagrafica"), 1);
    }

    // Tried with an empty list and again with one client listed but not chosen. Neither the names
    // in the search boxes nor a single result stand in for a choice, so nothing is asked and the
    // client stays.
    void deleteWithoutLine()
    {
        WorkFolder folder;
        Fixtures::client("Rossi", "Anna");
        MessageLog log;
        QWidget *screen = exposed("CancellaA");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Selezionare il Soggetto dalla Lista"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text7"));
        search("CancellaA", "Rossi", "Anna");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Selezionare il Soggetto dalla Lista"});
        QCOMPARE(count("Anagrafica"), 1);
    }
};

// The classes declare Q_OBJECT in a .cpp, so the .moc included after these lines has to be there:
// it holds their meta-object code, by which Qt Test finds the slots to run.
ZAMPALOG_TEST(ClientPanelTest)
ZAMPALOG_TEST(ModificaATest)
ZAMPALOG_TEST(CancellaATest)
#include "ClientPanelTest.moc"
