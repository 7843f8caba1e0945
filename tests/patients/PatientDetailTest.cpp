/*
 * Tests the patient search RicercaP and the patient modification ModificaP, which share a list and
 * a detail. Command2 fills the list, a picked line and Command1 fill the detail boxes, and in
 * ModificaP Command4 writes those boxes back to Animali. A line holds the owner's code but not the
 * patient's, so the detail finds the patient again by owner and name, and several tests turn on
 * that. The search helper opens the screen by name again while tests go on using their first
 * pointer, which relies on Ui::open returning the screen already open.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"
#include "ui/Form.h"

#include <QApplication>
#include <QPushButton>

using namespace Register;

namespace {

// The order is name, species, patient code, breed, sex, age, weight, tattoo, microchip and date.
// patientTexts and the values typed in modifyStoresTheShownPatient follow it, so a change here
// must be made there too.
const QStringList patientBoxes = {"Text1", "Text6", "Text10", "Text3", "Text7",
                                  "Text5", "Text4", "Text8",  "Text9", "Text13"};
// Surname, first name and code of the owner, in that order.
const QStringList ownerBoxes = {"Text11", "Text12", "Text14"};

QStringList shown(QWidget *screen, const QStringList &boxes)
{
    QStringList texts;
    for (const QString &name : boxes)
        texts << Ui::text(screen, name);
    return texts;
}

// The arguments cover what the tests vary; the other texts are those the patient fixture stores,
// such as T-Fido and M-Fido for the name Fido.
QStringList patientTexts(qint64 code, const QString &name, const QString &species,
                         const QString &breed)
{
    return {name, species, QString::number(code), breed,       "Maschio",
            "3",  "12,5",  "T-" + name,           "M-" + name, "01/02/26"};
}

// Lists the patients of a name: by name alone, or under the owner's names.
QWidget *search(const QString &screenName, const QString &name,
                const QString &ownerSurname = QString(), const QString &ownerName = QString())
{
    QWidget *screen = Ui::open(screenName);
    Ui::setText(screen, "Text2", name);
    // The owner's boxes are filled for ModificaP alone; for RicercaP the two names are ignored, so
    // a shared test can pass them to both.
    if (screenName == "ModificaP") {
        Ui::setText(screen, "Text15", ownerSurname);
        Ui::setText(screen, "Text16", ownerName);
    }
    Ui::click(screen, "Command2");
    return screen;
}

} // namespace

// The list and detail shared by the patient search and the patient modification.
class PatientDetailTest : public QObject
{
    Q_OBJECT

private slots:
    void listAndDetail_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("RicercaP") << "RicercaP";
        QTest::newRow("ModificaP") << "ModificaP";
    }
    void listAndDetail()
    {
        QFETCH(QString, screenName);
        WorkFolder folder;
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        const qint64 first = Fixtures::patient("Fido", owner, "Cane", "Bracco");
        // Same owner and same name but for case, with another species and breed, so the detail
        // boxes tell which of the two was found.
        Fixtures::patient("FIDO", owner, "Gatto", "Europeo");
        MessageLog log;
        QWidget *screen = Ui::open(screenName);
        QCOMPARE(headings(screen), expectedHeadings(screen, {{"Codice Cliente", 1900},
                                                             {"Nome", 1900},
                                                             {"Specie", 1400},
                                                             {"Razza", 1400},
                                                             {"Sesso", 1400},
                                                             {"Età", 1400},
                                                             {"Peso", 1400}}));
        // Without a chosen line the detail does nothing.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());

        // In ModificaP the typed apostrophe has to find the owner stored as D_Angelo; RicercaP
        // searches by the patient's name alone.
        search(screenName, "fido", "D'Angelo", "Maria");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(line(screen, 0), (QStringList{QString::number(owner), "FIDO", "Gatto", "Europeo",
                                               "Maschio", "3", "12,5"}));
        QCOMPARE(line(screen, 1).at(1), QString("Fido"));
        // A search that fills the list chooses no line, so the detail stays empty.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(shown(screen, patientBoxes), QStringList(patientBoxes.size(), QString()));

        // Either line shows the first patient of that name under its owner.
        for (int row : {0, 1}) {
            pick(screen, row);
            Ui::click(screen, "Command1");
            QCOMPARE(log.takeSummary(), QStringList());
            QCOMPARE(shown(screen, patientBoxes), patientTexts(first, "Fido", "Cane", "Bracco"));
            QCOMPARE(shown(screen, ownerBoxes),
                     (QStringList{"D'Angelo", "Maria", QString::number(owner)}));
        }
    }
};

// RicercaP searches among the patients of all owners; its detail boxes are for reading and cannot
// be edited.
class RicercaPTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsLook()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("RicercaP");
        QCOMPARE(screen->windowTitle(), QString("Ricerca Paziente"));
        QVERIFY(box(screen, "Text2")->isEnabled());
        for (const QString &name : patientBoxes + ownerBoxes) {
            QVERIFY2(!box(screen, name)->isEnabled(), qPrintable(name));
            QVERIFY2(box(screen, name)->text().isEmpty(), qPrintable(name));
        }
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Ricerca Paziente"));
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(),
                 QString("Dettaglio Paziente"));
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Esci"));
    }

    void emptyNameEmptiesTheList()
    {
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        MessageLog log;
        QWidget *screen = Ui::open("RicercaP");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        search("RicercaP", "Fido");
        QCOMPARE(list(screen)->count(), 1);
        // Blanks count as no name. The refusal still clears the list, so the line found before
        // does not stay under a name that was not searched.
        search("RicercaP", "  ");
        QCOMPARE(log.takeSummary(), QStringList{"Error:ERRORE:Inserire Nome"});
        QCOMPARE(QApplication::focusWidget(), box(screen, "Text2"));
        QCOMPARE(list(screen)->count(), 0);
    }

    void listsEveryOwnersPatientsReversed()
    {
        WorkFolder folder;
        const qint64 anna = Fixtures::client("Rossi", "Anna");
        const qint64 luca = Fixtures::client("Bianchi", "Luca");
        Fixtures::patient("Fido", anna);
        Fixtures::patient("Rex", anna);
        Fixtures::patient("FIDO", luca);
        Fixtures::patient("fido", anna);
        // The accent counts, unlike case: Fidò is left out of a search for fIDo.
        Fixtures::patient("Fidò", luca);
        MessageLog log;
        QWidget *screen = search("RicercaP", "fIDo");
        QCOMPARE(log.takeSummary(), QStringList());
        // Three matches, newest first: Anna's fido, Luca's FIDO, Anna's Fido.
        QCOMPARE(column(screen, 0), (QStringList{QString::number(anna), QString::number(luca),
                                                 QString::number(anna)}));
        QCOMPARE(column(screen, 1), (QStringList{"fido", "FIDO", "Fido"}));

        search("RicercaP", "Pluto");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente Dato trovato"});
        QCOMPARE(list(screen)->count(), 0);
    }

    // The detail looks for the name now in the search box under the line's owner.
    void detailUsesTheSearchBox()
    {
        WorkFolder folder;
        const qint64 anna = Fixtures::client("Rossi", "Anna");
        const qint64 luca = Fixtures::client("Bianchi", "Luca");
        // Luca gets a Rex and a Fido, Anna just a Fido, so a name changed after the search
        // succeeds for one line and fails for the other.
        Fixtures::patient("Fido", anna);
        const qint64 rex = Fixtures::patient("Rex", luca);
        Fixtures::patient("Fido", luca);
        MessageLog log;
        QWidget *screen = search("RicercaP", "Fido");
        pick(screen, 0); // Luca's Fido
        Ui::setText(screen, "Text2", "rex");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text10"), QString::number(rex));

        pick(screen, 1); // Anna has no Rex: her data are shown, the patient's stay
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente Dato trovato"});
        // The owner's boxes are filled even when the patient is not found, so the detail now mixes
        // Anna's data with Luca's Rex.
        QCOMPARE(shown(screen, ownerBoxes), (QStringList{"Rossi", "Anna", QString::number(anna)}));
        QCOMPARE(Ui::text(screen, "Text10"), QString::number(rex));
    }

    // Anna's Fido is still in Animali when her client row is gone, but without the owner the
    // detail shows nothing new: one notice, and the boxes keep Luca and his Fido from the earlier
    // line. In detailUsesTheSearchBox it is the patient that is missing, and there the owner's
    // boxes do change.
    void ownerRemoved()
    {
        WorkFolder folder;
        const qint64 anna = Fixtures::client("Rossi", "Anna");
        const qint64 luca = Fixtures::client("Bianchi", "Luca");
        Fixtures::patient("Fido", anna);
        const qint64 lucasFido = Fixtures::patient("Fido", luca);
        MessageLog log;
        QWidget *screen = search("RicercaP", "Fido");
        pick(screen, 0);
        Ui::click(screen, "Command1");
        TestDb::exec("DELETE FROM Anagrafica WHERE Codice_cliente = ?", {anna});
        pick(screen, 1);
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Cliente trovato"});
        QCOMPARE(Ui::text(screen, "Text10"), QString::number(lucasFido));
        QCOMPARE(Ui::text(screen, "Text12"), QString("Luca"));
    }
};

// ModificaP asks for the owner's names as well as the patient's, and lets the patient shown be
// changed and stored.
class ModificaPTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsLook()
    {
        WorkFolder folder;
        QWidget *screen = Ui::open("ModificaP");
        QCOMPARE(screen->windowTitle(), QString("Modifica Paziente"));
        for (const char *name : {"Text2", "Text15", "Text16"})
            QVERIFY2(Form::isRequired(box(screen, name)), name);
        QCOMPARE(background(screen, "Text1"), QColor(255, 0, 0));
        for (const QString &name : patientBoxes + ownerBoxes) {
            // The patient's code and the owner's data are read-only: the patient shown keeps its
            // code and its owner through a modification.
            const bool editable = name != "Text10" && !ownerBoxes.contains(name);
            QVERIFY2(box(screen, name)->isEnabled() == editable, qPrintable(name));
        }
        QCOMPARE(screen->findChild<QPushButton *>("Command4")->text(), QString("Modifica"));
        QCOMPARE(screen->findChild<QPushButton *>("Command3")->text(), QString("Esci"));
    }

    void searchChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        // Boxes are checked in the order patient, surname, first name, and the first one missing
        // is the one reported.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << QStringList{"Error:ERRORE:Inserire Nome Paziente"}
                                 << "Text2";
        QTest::newRow("no surname")
            << "Fido"
            << " "
            << "" << QStringList{"Error:ERRORE:Inserire Cognome Cliente"} << "Text15";
        QTest::newRow("no first name")
            << "Fido"
            << "Rossi"
            << "" << QStringList{"Error:ERRORE:Inserire Nome Cliente"} << "Text16";
        QTest::newRow("no owner") << "Fido"
                                  << "Rossi"
                                  << "Bruno"
                                  << QStringList{"Notice:Zampalog:Nessun Cliente trovato", "Beep"}
                                  << "";
        QTest::newRow("no such patient")
            << "Rex"
            << "Rossi"
            << "Anna" << QStringList{"Notice:Zampalog:Nessun Paziente trovato", "Beep"} << "";
        // Two clients are named Rossi Anna and Birba belongs to the second; the search stops at
        // the first, who has just Fido.
        QTest::newRow("second client's patient")
            << "Birba"
            << "Rossi"
            << "Anna" << QStringList{"Notice:Zampalog:Nessun Paziente trovato", "Beep"} << "";
    }
    void searchChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        WorkFolder folder;
        Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        Fixtures::patient("Birba", Fixtures::client("Rossi", "Anna"));
        MessageLog log;
        QWidget *screen = Ui::open("ModificaP");
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        // A good search puts one line in the list, so the count of 0 at the end proves that the
        // failed search emptied it. It must also be silent, since the log is read just once, after
        // both.
        search("ModificaP", "Fido", "Rossi", "Anna");
        QCOMPARE(list(screen)->count(), 1);
        search("ModificaP", name, surname, firstName);
        QCOMPARE(log.takeSummary(), messages);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), box(screen, focus));
        QCOMPARE(list(screen)->count(), 0);
    }

    // The stored form with the underscore is accepted as typed text, and the search then rewrites
    // the box with an apostrophe.
    void searchShowsApostrophes()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("D_Angelo", "Maria");
        Fixtures::patient("Fido", owner);
        MessageLog log;
        QWidget *screen = search("ModificaP", "Fido", "D_Angelo", "maria");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(Ui::text(screen, "Text15"), QString("D'Angelo"));
        QCOMPARE(column(screen, 0), QStringList{QString::number(owner)});
    }

    // "Modifica" writes to the patient shown, whatever the boxes and lines say since.
    void modifyStoresTheShownPatient()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 first = Fixtures::patient("Fido", owner);
        // A twin with the same name and owner: an update that chose its row by those two, not by
        // code, would change it too.
        const qint64 second = Fixtures::patient("Fido", owner);
        MessageLog log;
        QWidget *screen = search("ModificaP", "Fido", "Rossi", "Anna");
        pick(screen, 0);
        Ui::click(screen, "Command1");
        QCOMPARE(Ui::text(screen, "Text10"), QString::number(first));
        Ui::setText(screen, "Text2", "Altro");
        // One value for each entry of patientBoxes, in its order; the third only fills the place
        // of Text10, which the loop skips because the code cannot be edited.
        const QStringList values = {"Argo", "Lupo", "ignored", "Pastore", "Femmina",
                                    "",     "30",   "T9",      "M9",      "05/05/25"};
        for (int i = 0; i < patientBoxes.size(); ++i) {
            if (patientBoxes[i] != "Text10")
                Ui::setText(screen, patientBoxes[i], values[i]);
        }
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Aggiornamento effettuato"});
        const QVariantMap row =
            TestDb::rows("SELECT * FROM Animali WHERE Codice_paziente = ?", {first}).first();
        QCOMPARE(row["Nome"].toString(), QString("Argo"));
        QCOMPARE(row["Specie"].toString(), QString("Lupo"));
        QCOMPARE(row["Razza"].toString(), QString("Pastore"));
        QCOMPARE(row["Sesso"].toString(), QString("Femmina"));
        // An emptied age is stored here, while InserimentoP refuses a blank one.
        QCOMPARE(row["Età"].toString(), QString(""));
        QCOMPARE(row["Peso"].toString(), QString("30"));
        QCOMPARE(row["Numero_tatuaggio"].toString(), QString("T9"));
        QCOMPARE(row["Numero_microchip"].toString(), QString("M9"));
        QCOMPARE(row["Data_inserimento"].toString(), QString("05/05/25"));
        QCOMPARE(row["Codice_cliente"].toString(), QString::number(owner));
        QCOMPARE(TestDb::scalar("SELECT Nome FROM Animali WHERE Codice_paziente = ?", {second})
                     .toString(),
                 QString("Fido"));
        // The list is not refreshed.
        QCOMPARE(column(screen, 1), (QStringList{"Fido", "Fido"}));

        // The new name is what a later search needs.
        search("ModificaP", "Fido", "Rossi", "Anna");
        // The patient first is now Argo, so Fido finds second alone; argo then finds first, again
        // one line.
        QCOMPARE(list(screen)->count(), 1);
        search("ModificaP", "argo", "Rossi", "Anna");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(list(screen)->count(), 1);
    }

    // Two ways of having nothing to update, with the same notice: a line picked but its detail not
    // opened, and a patient shown and then deleted from the table.
    void modifyWithoutShownPatient()
    {
        WorkFolder folder;
        const qint64 code = Fixtures::patient("Fido", Fixtures::client("Rossi", "Anna"));
        MessageLog log;
        QWidget *screen = search("ModificaP", "Fido", "Rossi", "Anna");
        pick(screen, 0);
        Ui::setText(screen, "Text1", "Argo");
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente Dato trovato"});

        Ui::click(screen, "Command1");
        TestDb::exec("DELETE FROM Animali WHERE Codice_paziente = ?", {code});
        Ui::click(screen, "Command4");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Paziente Dato trovato"});
        // The failed update must not put the deleted patient back as a new row.
        QCOMPARE(count("Animali"), 0);
    }
};

ZAMPALOG_TEST(PatientDetailTest)
ZAMPALOG_TEST(RicercaPTest)
ZAMPALOG_TEST(ModificaPTest)
#include "PatientDetailTest.moc"
