/*
 * Checks the client list screen "ListaA": what it shows at opening, what its list button loads, in
 * which order, and which fields reach which column. Each test stores its rows first, opens the
 * screen through Ui::open and reads the list back as plain strings with the helpers of the
 * Register namespace. Messages raised on the way are collected by a MessageLog, so a test can
 * demand an exact notice or none at all.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"

#include <QPushButton>

using namespace Register;

class ListaATest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmpty()
    {
        // The work folder comes first in each test, before a row is stored or a screen is opened.
        WorkFolder folder;
        // A client is stored before opening, so the count of 0 below shows that opening loads
        // nothing; with an empty table it would prove nothing.
        Fixtures::client("Rossi", "Anna");
        QWidget *screen = Ui::open("ListaA");
        QCOMPARE(screen->windowTitle(), QString("Lista Clienti"));
        QCOMPARE(list(screen)->count(), 0); // filled only by the button
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Lista Clienti"));
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(), QString("Esci"));
        // Widths are given in twips and converted by the same ResultList function for the expected
        // side, so the comparison holds at other screen resolutions too.
        QCOMPARE(headings(screen), expectedHeadings(screen, {{"Codice Cliente", 1900},
                                                             {"Cognome Cliente", 2900},
                                                             {"Nome Cliente", 2400},
                                                             {"Città", 2400},
                                                             {"Provincia", 2400},
                                                             {"CAP", 2400},
                                                             {"Indirizzo", 2400},
                                                             {"Tel Abitazione", 2400},
                                                             {"Tel Cellulare", 2400},
                                                             {"E-mail", 2400},
                                                             {"Partita IVA", 2400},
                                                             {"Codice Fiscale", 2400},
                                                             {"Registarto da", 2400}}));
    }

    void emptyTable()
    {
        WorkFolder folder;
        // The log exists before the click, which is when the notice is raised.
        MessageLog log;
        QWidget *screen = Ui::open("ListaA");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Cliente trovato"});
        QCOMPARE(list(screen)->count(), 0);
    }

    // Z to A by surname, letter case ignored; equal surnames in reverse order of entry.
    void listsFromZToA()
    {
        WorkFolder folder;
        // "rossi" and "Rossi" differ only in case: a byte-wise descending sort would put "rossi"
        // above "Verdi", since small letters come after capitals.
        const qint64 rossi = Fixtures::client("rossi", "Anna");
        const qint64 bianchi = Fixtures::client("Bianchi", "Luca");
        const qint64 verdi = Fixtures::client("Verdi", "Ugo");
        const qint64 rossi2 = Fixtures::client("Rossi", "Bruno");
        const qint64 dangelo = Fixtures::client("D_Angelo", "Maria");
        MessageLog log;
        QWidget *screen = Ui::open("ListaA");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        // The codes tell the two equal surnames apart: rossi2 was entered after rossi, so it
        // stands above it.
        QCOMPARE(column(screen, 0), (QStringList{QString::number(verdi), QString::number(rossi2),
                                                 QString::number(rossi), QString::number(dangelo),
                                                 QString::number(bianchi)}));
        QCOMPARE(column(screen, 1),
                 (QStringList{"Verdi", "Rossi", "rossi", "D_Angelo", "Bianchi"}));

        // A second click must refill the list; if it appended instead, the count would be 10.
        Ui::click(screen, "Command1");
        QCOMPARE(list(screen)->count(), 5);
    }

    void showsTheMainColumns()
    {
        WorkFolder folder;
        // Fields without a column (birthplace, sex, second phone and others) are filled too, with
        // values of their own, so that one landing in the list would show: "06 2" in place of
        // "347", for example.
        const qint64 code = Fixtures::client("Rossi", "Anna",
                                             {{"tipo_persona", "Fisica"},
                                              {"citta", "Roma"},
                                              {"provincia", "RM"},
                                              {"cap", "00100"},
                                              {"indirizzo", "Via Appia 2"},
                                              {"nato_a", "Tivoli"},
                                              {"sesso", "Femmina"},
                                              {"tel_abitazione", "06 1"},
                                              {"tel_secondario", "06 2"},
                                              {"tel_cellulare", "347"},
                                              {"e_mail", "a@r.it"},
                                              {"partita_iva", "IT9"},
                                              {"codice_fiscale", "RSSNNA"},
                                              {"registrato_da", "Paola"},
                                              {"registrato_il", "01/01/26"}});
        MessageLog log;
        QWidget *screen = Ui::open("ListaA");
        Ui::click(screen, "Command1");
        // line() reads as many texts as the model has columns, so an extra or missing column fails
        // here as well as a swapped one.
        QCOMPARE(line(screen, 0),
                 (QStringList{QString::number(code), "Rossi", "Anna", "Roma", "RM", "00100",
                              "Via Appia 2", "06 1", "347", "a@r.it", "IT9", "RSSNNA", "Paola"}));
    }
};

ZAMPALOG_TEST(ListaATest)
#include "ListaATest.moc"
