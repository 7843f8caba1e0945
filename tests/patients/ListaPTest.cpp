/*
 * Checks ListaP, which lists the patients in Animali when Command1 is pressed. The tests open the
 * screen, press the button where lines are wanted, and compare headings, cells and messages. Some
 * patients carry the code of an owner that does not exist, which shows that the list does not
 * depend on Anagrafica.
 */
#include "clients/RegisterFixtures.h"
#include "support/TestMain.h"

#include <QPushButton>

using namespace Register;

class ListaPTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmpty()
    {
        WorkFolder folder;
        // With a patient stored, an empty list proves that nothing is loaded before the button is
        // pressed.
        Fixtures::patient("Fido", 1);
        QWidget *screen = Ui::open("ListaP");
        QCOMPARE(screen->windowTitle(), QString("Lista Pazienti"));
        QCOMPARE(list(screen)->count(), 0);
        QCOMPARE(screen->findChild<QPushButton *>("Command1")->text(), QString("Lista Pazienti"));
        // The order here fixes the column numbers used below: 0 is the patient's code and 8 the
        // owner's.
        QCOMPARE(headings(screen), expectedHeadings(screen, {{"Codice Paziente", 1900},
                                                             {"Nome", 2900},
                                                             {"Specie", 2400},
                                                             {"Razza", 2400},
                                                             {"Sesso", 2400},
                                                             {"Data Inserimento", 2400},
                                                             {"Età", 2400},
                                                             {"Peso", 2400},
                                                             {"Codice Cliente", 2400},
                                                             {"Numero Tatuaggio", 2400},
                                                             {"Numero Microchip", 2400}}));
    }

    void emptyTable()
    {
        WorkFolder folder;
        MessageLog log;
        QWidget *screen = Ui::open("ListaP");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessuna Paziente trovato"});
        QCOMPARE(list(screen)->count(), 0);
    }

    // Newest first; a deleted owner's patient keeps the old code; a second press lists once.
    void listsNewestFirst()
    {
        WorkFolder folder;
        const qint64 owner = Fixtures::client("Rossi", "Anna");
        const qint64 a = Fixtures::patient("Ares", owner, "Cane", "Bracco");
        const qint64 b = Fixtures::patient("Birba", 77);
        const qint64 c = Fixtures::patient("Cleo", owner);
        // With Anagrafica empty, a list that needed a matching client would lose its rows.
        TestDb::exec("DELETE FROM Anagrafica");
        MessageLog log;
        QWidget *screen = Ui::open("ListaP");
        Ui::click(screen, "Command1");
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(column(screen, 0),
                 (QStringList{QString::number(c), QString::number(b), QString::number(a)}));
        QCOMPARE(line(screen, 2),
                 (QStringList{QString::number(a), "Ares", "Cane", "Bracco", "Maschio", "01/02/26",
                              "3", "12,5", QString::number(owner), "T-Ares", "M-Ares"}));
        // No client was created for Birba, yet her owner code is listed as stored.
        QCOMPARE(line(screen, 1).at(8), QString("77"));
    }
};

ZAMPALOG_TEST(ListaPTest)
#include "ListaPTest.moc"
