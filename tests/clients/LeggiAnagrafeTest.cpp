/*
 * Checks the screen that looks a client up by surname and first name and shows the details with a
 * list of the client's patients. Rows go straight into the database through Fixtures, then
 * searchFor opens the screen, types the two names and clicks Command1. The tests read the outcome
 * from the boxes, the list and the message log. The WorkFolder has to exist before the first row
 * is added, and the MessageLog before the search, because the search itself may show a message.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>

using namespace Register;

namespace {

// The order is that of the expected values in showsClientAndPatientsReversed, matched by index,
// and not the numeric one: Text9 (sex) comes before Text8 (kind of person). Change both lists
// together.
const QStringList detailBoxes = {"Text3",  "Text4",  "Text5",  "Text6",  "Text7",  "Text9",
                                 "Text8",  "Text18", "Text19", "Text10", "Text14", "Text13",
                                 "Text12", "Text15", "Text16", "Text17"};

// Returns the new client's code, to attach patients to. Every field holds a different value, so
// two boxes mixed up would show. The surname is given in its stored form, with the underscore.
// Codes such as IT1 are malformed on purpose or not, but reading shows them as they are.
qint64 addMaria()
{
    return Fixtures::client("D_Angelo", "Maria",
                            {{"tipo_persona", "Fisica"},
                             {"citta", "Bologna"},
                             {"provincia", "BO"},
                             {"cap", "40100"},
                             {"indirizzo", "Via Emilia 1"},
                             {"nato_a", "Modena"},
                             {"sesso", "Femmina"},
                             {"partita_iva", "IT1"},
                             {"codice_fiscale", "DNGMRA"},
                             {"tel_abitazione", "051 1"},
                             {"tel_secondario", "051 2"},
                             {"e_mail", "m@x.it"},
                             {"tel_cellulare", "333"},
                             {"registrato_da", "Giulia"},
                             {"registrato_il", "02/03/26"}});
}

// Leaves the screen open and returns it, so a test can go on to search again on the same screen.
QWidget *searchFor(const QString &surname, const QString &firstName)
{
    QWidget *screen = Ui::open("LeggiAnagrafe");
    Ui::setText(screen, "Text1", surname);
    Ui::setText(screen, "Text2", firstName);
    Ui::click(screen, "Command1");
    return screen;
}

} // namespace

class LeggiAnagrafeTest : public QObject
{
    Q_OBJECT

private slots:
    // Empty boxes are checked by name, the two search boxes included. Text17 holds the client's
    // code and is disabled, while Text3 stands for the boxes that can be edited.
    void opensEmpty()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("LeggiAnagrafe");
        QCOMPARE(screen->windowTitle(), QString("Leggi Anagrafe"));
        for (const QString &name : detailBoxes + QStringList{"Text1", "Text2"})
            QVERIFY2(box(screen, name)->text().isEmpty(), qPrintable(name));
        QVERIFY(Form::isRequired(box(screen, "Text1")));
        QVERIFY(Form::isRequired(box(screen, "Text2")));
        QVERIFY(!box(screen, "Text17")->isEnabled());
        QVERIFY(box(screen, "Text3")->isEnabled());
        QCOMPARE(headings(screen), expectedHeadings(screen, {{"Nome", 1900},
                                                             {"Specie", 1400},
                                                             {"Razza", 1400},
                                                             {"Sesso", 1400},
                                                             {"Età", 1400},
                                                             {"Peso", 1400}}));
        QCOMPARE(list(screen)->count(), 0);
    }

    // The surname is checked first, so a row with both names missing expects the message about the
    // surname.
    void missingField_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "Inserire Cognome"
                                 << "Text1";
        QTest::newRow("blank surname") << "  "
                                       << "Maria"
                                       << "Inserire Cognome"
                                       << "Text1";
        QTest::newRow("no first name") << "D'Angelo"
                                       << ""
                                       << "Inserire Nome"
                                       << "Text2";
        // A blank followed by a tab counts as missing, so the check covers white space in general.
        QTest::newRow("blank first name") << "D'Angelo"
                                          << " \t"
                                          << "Inserire Nome"
                                          << "Text2";
    }
    // No beep, focus back, and the list of an earlier search is emptied.
    void missingField()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        WorkFolder folder;
        // The patient gives the first search a list with one line; without it, the empty list at
        // the end would prove nothing.
        Fixtures::patient("Fido", addMaria());
        MessageLog log;
        QWidget *screen = searchFor("D'Angelo", "Maria");
        // Focus can only be compared in an active window, so the window is exposed and activated
        // before the failing search.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        QCOMPARE(list(screen)->count(), 1);
        Ui::setText(screen, "Text1", surname);
        Ui::setText(screen, "Text2", firstName);
        Ui::click(screen, "Command1");
        // The first search succeeded and logged nothing, so the one entry here belongs to the
        // second click.
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:" + message});
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QWidget *>(focus));
        QCOMPARE(list(screen)->count(), 0);
    }

    // A company is read by its name alone; a person of the same surname still needs the first
    // name.
    void companyFoundByNameAlone()
    {
        WorkFolder folder;
        Fixtures::client("Verdi", "Anna");
        const qint64 company = Fixtures::client("Canile Sereno", "",
                                                {{"tipo_persona", "Giuridica"}, {"citta", "Roma"}});
        Fixtures::patient("Fido", company);
        MessageLog log;
        // Typed in lower case although stored with capitals: a company's name ignores case just as
        // a person's does.
        QWidget *screen = searchFor("canile sereno", "");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text17"), QString::number(company));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Roma"));
        QCOMPARE(list(screen)->count(), 1);
        // Anna Verdi is in the table, yet the answer is the missing first name and not an unknown
        // client: leaving it out works only for a company.
        searchFor("Verdi", "");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire Nome"});
    }

    void showsClientAndPatientsReversed()
    {
        WorkFolder folder;
        const qint64 maria = addMaria();
        Fixtures::patient("Ares", maria, "Cane", "Bracco");
        // Zoe is added between Maria's patients but belongs to another client, so her absence from
        // the list shows that it is filtered by owner.
        const qint64 other = Fixtures::client("Bianchi", "Luca");
        Fixtures::patient("Zoe", other);
        Fixtures::patient("Birba", maria, "Gatto", "Europeo");
        Fixtures::patient("Cleo", maria, "Altro");
        MessageLog log;
        // Apostrophe and case both differ from the stored D_Angelo and Maria, so the match has to
        // allow for both.
        QWidget *screen = searchFor("d'angelo", "MARIA");
        QCOMPARE(log.takeSummary(), QStringList());
        // The surname box keeps what was typed; the first name is shown as stored.
        QCOMPARE(Ui::text(screen, "Text1"), QString("d'angelo"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("Maria"));
        // One value for each entry of detailBoxes, in the same order; the client's code comes
        // last, in Text17.
        const QStringList expected = {"Bologna", "BO",      "40100",    "Via Emilia 1",
                                      "Modena",  "Femmina", "Fisica",   "IT1",
                                      "DNGMRA",  "051 1",   "051 2",    "m@x.it",
                                      "333",     "Giulia",  "02/03/26", QString::number(maria)};
        for (int i = 0; i < detailBoxes.size(); ++i)
            QCOMPARE(Ui::text(screen, detailBoxes[i]), expected[i]);
        // The patients were added as Ares, Birba, Cleo, so the newest stands on top.
        QCOMPARE(column(screen, 0), (QStringList{"Cleo", "Birba", "Ares"}));
        // Lines count from zero, so 1 is Birba. Sex, age and weight were not passed above and come
        // from the fixture; the weight is shown with a decimal comma.
        QCOMPARE(line(screen, 1),
                 (QStringList{"Birba", "Gatto", "Europeo", "Maschio", "3", "12,5"}));
    }

    // A client without patients is still a hit: the details are filled in, and the notice only
    // explains the empty list.
    void clientWithoutPatientsIsShown()
    {
        WorkFolder folder;
        const qint64 code = addMaria();
        MessageLog log;
        QWidget *screen = searchFor("D'Angelo", "Maria");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente trovato"});
        QCOMPARE(Ui::text(screen, "Text17"), QString::number(code));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Bologna"));
        QCOMPARE(list(screen)->count(), 0);
    }

    // A search without a hit clears only part of the screen. The list is emptied and the typed
    // names stay, while the details still belong to the client found before: Text3 keeps Bologna.
    void unknownClientKeepsTheShownOne()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", addMaria());
        MessageLog log;
        QWidget *screen = searchFor("D'Angelo", "Maria");
        Ui::setText(screen, "Text1", "Verdi");
        Ui::setText(screen, "Text2", "Anna");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Cliente trovato"});
        QCOMPARE(Ui::text(screen, "Text3"), QString("Bologna"));
        QCOMPARE(Ui::text(screen, "Text2"), QString("Anna"));
        QCOMPARE(list(screen)->count(), 0);
    }

    // The rows run against the four clients added in searchValues. An empty last column means that
    // no client may be found.
    void searchValues_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("found"); // the code's owner's first name, or empty
        QTest::newRow("apostrophe") << "D'Angelo"
                                    << "Maria"
                                    << "Maria";
        // The apostrophe is turned into an underscore before comparing, so typing the stored form
        // finds the same client.
        QTest::newRow("stored form typed") << "D_Angelo"
                                           << "maria"
                                           << "Maria";
        QTest::newRow("upper case") << "D'ANGELO"
                                    << "MARIA"
                                    << "Maria";
        // SQLite's own lower() and NOCASE fold only ASCII letters by default, so matching È with è
        // takes a comparison that knows Unicode.
        QTest::newRow("accented capitals") << "CONTÈ"
                                           << "NICCOLÒ"
                                           << "Niccolò";
        // The underscore replaces the apostrophe in surnames only: this first name is stored,
        // matched and shown with its own.
        QTest::newRow("apostrophe in first name") << "Rossi"
                                                  << "Ga'briele"
                                                  << "Ga'briele";
        // The trailing blank is part of the comparison, in line with surnames being stored
        // untrimmed.
        QTest::newRow("surname with blanks") << "D'Angelo "
                                             << "Maria"
                                             << "";
        QTest::newRow("prefix only") << "D'Ang"
                                     << "Maria"
                                     << "";
        // The quote must stay part of the searched text; the count at the end of the test shows
        // that the table is still there.
        QTest::newRow("quote and semicolon") << "x'; DROP TABLE Anagrafica; --"
                                             << "\""
                                             << "";
        // Acme exists as a company, but once a first name is typed it has to match too, and the
        // stored one is empty.
        QTest::newRow("legal person, no first name") << "Acme"
                                                     << "x"
                                                     << "";
        // With LIKE, D% and _aria would both match Maria D_Angelo, so this row fails if the search
        // starts to treat them as patterns.
        QTest::newRow("wildcards are literal") << "D%"
                                               << "_aria"
                                               << "";
    }
    void searchValues()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, found);
        WorkFolder folder;
        addMaria();
        Fixtures::client("Contè", "Niccolò");
        Fixtures::client("Rossi", "Ga'briele");
        Fixtures::client("Acme", "", {{"tipo_persona", "Giuridica"}});
        MessageLog log;
        QWidget *screen = searchFor(surname, firstName);
        const QStringList messages = log.takeSummary();
        if (found.isEmpty()) {
            QCOMPARE(messages, QStringList{"Notice:Zampalog:Nessun Cliente trovato"});
            QCOMPARE(Ui::text(screen, "Text17"), QString());
        } else {
            // None of the four clients has a patient, so a hit always brings this notice.
            QCOMPARE(messages, QStringList{"Notice:Zampalog:Nessun Paziente trovato"});
            QCOMPARE(Ui::text(screen, "Text2"), found);
            QVERIFY(!Ui::text(screen, "Text17").isEmpty());
        }
        // Three people and one company were added, and a search must leave all four rows in place.
        QCOMPARE(count("Anagrafica"), 4);
    }

    void sameNamesShowTheFirstClient()
    {
        WorkFolder folder;
        const qint64 first = Fixtures::client("Rossi", "Anna", {{"citta", "Roma"}});
        // Differs from the first client only in case, so both match the search. The one added
        // first wins, and the list holds its patients alone.
        const qint64 second = Fixtures::client("ROSSI", "anna", {{"citta", "Milano"}});
        Fixtures::patient("Primo", first);
        Fixtures::patient("Secondo", second);
        MessageLog log;
        QWidget *screen = searchFor("rossi", "anna");
        QCOMPARE(Ui::text(screen, "Text17"), QString::number(first));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Roma"));
        QCOMPARE(column(screen, 0), QStringList{"Primo"});
    }

    void closingForgetsEverything()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", addMaria());
        MessageLog log;
        QWidget *screen = searchFor("D'Angelo", "Maria");
        Ui::click(screen, "Command3");
        // deleteLater takes effect only when its event is delivered, so the pending deletions are
        // carried out here. Otherwise the old screen could still exist when it is opened again.
        // The old pointer must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = Ui::open("LeggiAnagrafe");
        QCOMPARE(Ui::text(screen, "Text1"), QString());
        QCOMPARE(Ui::text(screen, "Text3"), QString());
        QCOMPARE(list(screen)->count(), 0);
    }
};

ZAMPALOG_TEST(LeggiAnagrafeTest)
#include "LeggiAnagrafeTest.moc"
