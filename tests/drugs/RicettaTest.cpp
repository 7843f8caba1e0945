/*
 * Drives the prescription screen through its widgets and compares what reaches the database, the
 * printed page, the message log and the exported files. Before each test a new work folder, a
 * fixed day, the drug catalogue, one client, one patient and one visit card are set up, and the
 * tests build on those rows. One test follows a prescription from patient search to printed
 * reminder, one goes through the refusals at saving, and one runs the command-line export. The
 * last searches the files for the PIN, so it writes its rows by SQL and opens no screen.
 */
#include "DrugFixtures.h"
#include "support/Fixtures.h"
#include "support/PrintCheck.h"
#include "support/TestMain.h"

#include "cli/CommandLine.h"
#include "core/stores/DrugCatalogue.h"
#include "printing/Printing.h"
#include "ui/ResultList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

// Four digits and, below, thirteen: the lengths the refusal messages ask for. The PIN is searched
// for as a plain substring, so no other fixture value that reaches the list or an export may
// contain 4817.
constexpr auto Pin = "4817";
constexpr auto Number = "1234567890123";

// Every text the list shows, cell by cell.
QString listText(QWidget *screen)
{
    // Five columns are read from each row. The separator keeps the digits ending one cell and
    // those starting the next from joining into a false match for the PIN.
    auto *list = screen->findChild<ResultList *>("ListView1");
    QStringList cells;
    for (int row = 0; row < list->count(); ++row)
        for (int column = 0; column < 5; ++column)
            cells << list->text(row, column);
    return cells.join('|');
}

} // namespace

// The prescription on the visit: its drugs from the catalogue, the owner's reminder with number
// and PIN, and the PIN nowhere else.
class RicettaTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The folder is made before the connection is opened and rows are written; cleanup() drops
        // it last.
        m_folder = std::make_unique<WorkFolder>();
        m_day = std::make_unique<FixedDay>(QDate(2026, 5, 4));
        const Connection db;
        QVERIFY(DrugCatalogue::importText(db, DrugFixtures::Catalogue).imported());
        m_owner = Fixtures::client("Rossi", "Mario");
        m_patient = Fixtures::patient("Fido", m_owner);
        // The insert gives no card number. The tests count on this card being number 1, which they
        // type in Text12, and on there being no card 9.
        TestDb::exec("INSERT INTO SchedaPaziente (Codice_cliente, NomePaziente, codice_paziente, "
                     "data) VALUES (?, 'Fido', ?, '04/05/26')",
                     {QString::number(m_owner), QString::number(m_patient)});
    }
    void cleanup()
    {
        // Screens go first, while the fixed day and the folder they were opened under still exist.
        Ui::closeAll();
        m_day.reset();
        m_folder.reset();
    }

    void aPrescriptionIsSavedAndItsReminderPrinted()
    {
        LetterheadFolder letterhead;
        MessageLog log;
        QWidget *screen = Ui::open("Ricetta");
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Ricetta Veterinaria"));
        // The search by patient code fills in the patient and the owner; saving without it is
        // refused, as checksBeforeSaving() shows.
        Ui::setText(screen, "Text1", QString::number(m_patient));
        Ui::click(screen, "Command4");
        QCOMPARE(Ui::text(screen, "Text2"), QString("Fido (Cane)"));
        QCOMPARE(Ui::text(screen, "Text3"), QString("Rossi Mario"));
        Ui::setText(screen, "Text12", "1");
        Ui::setText(screen, "Text4", Number);
        Ui::setText(screen, "Text5", Pin);
        Ui::setText(screen, "Text7", "104512018");
        Ui::setText(screen, "Text9", "2");
        Ui::setText(screen, "Text10", "1 compressa ogni 12 ore");
        Ui::setText(screen, "Text11", "7 giorni");
        Ui::click(screen, "Command5");
        // The same box also takes this longer code, which the printed page shows resolved to AIC
        // 104990012. Quantity, dose and duration are not typed again: the page must show 1 pack
        // and no dose line, so nothing may carry over from the first drug.
        Ui::setText(screen, "Text7", "01080123450000731727063010AB1");
        Ui::click(screen, "Command5");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(screen->findChild<ResultList *>("ListView1")->count(), 2);
        QVERIFY(!listText(screen).contains(Pin));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Confirmation:CONFERMA:Ricetta salvata"});
        const QList<QVariantMap> stored = TestDb::rows("SELECT * FROM Ricette");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].value("numero_ricetta").toString(), QString(Number));
        QCOMPARE(stored[0].value("pin").toString(), QString(Pin));
        QCOMPARE(stored[0].value("numero_scheda").toInt(), 1);
        // The day comes from the fixed clock and is stored as year-month-day, unlike the card's
        // 04/05/26.
        QCOMPARE(stored[0].value("giorno").toString(), QString("2026-05-04"));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM RigheRicetta").toInt(), 2);

        // The recorder has to exist before the click that prints, or the page is not captured.
        Printing::Recorder recorder;
        Ui::click(screen, "Command2");
        QCOMPARE(log.takeSummary(), QStringList());
        QCOMPARE(recorder.count(), 1);
        QList<RecordingPage::Text> printed = recorder.page(0).texts;
        printed.erase(printed.begin(), printed.begin() + 4); // the letterhead block
        // An empty result means no difference; otherwise the failure shows the first text that
        // differs. Each entry holds two coordinates, size, style and text. A dose line takes 0.5
        // more: the first drug is at 10.3, its dose at 10.8, the second drug at 11.3.
        QCOMPARE(
            firstDifference(
                printed,
                {{1, 3.8, 16, "B", "Promemoria ricetta"},
                 {1, 5.0, 12, "", "Ricetta elettronica veterinaria del 04/05/2026"},
                 {1, 5.8, 12, "", "Paziente: Fido (Cane)"},
                 {1, 6.4, 12, "", "Proprietario: Rossi Mario"},
                 {1, 7.6, 14, "B", "Numero ricetta: 1234567890123"},
                 {1, 8.4, 14, "B", "PIN: 4817"},
                 {1, 9.6, 12, "B", "Farmaci"},
                 {1, 10.3, 11, "",
                  "AMOXIVET 250 mg - 10 compresse divisibili (AIC 104512018): 2 confezioni"},
                 {1.5, 10.8, 10, "I", "1 compressa ogni 12 ore, 7 giorni"},
                 {1, 11.3, 11, "",
                  "FIPROSPOT 50 mg - 1 pipetta da 0,5 ml (AIC 104990012): 1 confezione"},
                 {1, 12.6, 10, "", "In farmacia presentare il numero della ricetta e il PIN."}}),
            QString());
    }

    void checksBeforeSaving_data()
    {
        // "typed" is a flat list of box name and value in turn; "message" is the whole log
        // expected after saving.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no patient searched")
            << QStringList{} << "Error:ERRORE:Cercare prima il Paziente con \"Ricerca Paziente\"";
        // Twelve digits, one short. The PIN is well formed here, so the number alone is at fault.
        QTest::newRow("a short number") << QStringList{"Text4", "123456789012", "Text5", "1234"}
                                        << "Error:ERRORE:Il numero della ricetta ha 13 cifre";
        // The right length but not all digits, so a check of the length alone would let it
        // through.
        QTest::newRow("letters in the PIN") << QStringList{"Text4", Number, "Text5", "12a4"}
                                            << "Error:ERRORE:Il PIN della ricetta ha 4 cifre";
        QTest::newRow("no drug") << QStringList{"Text4", Number, "Text5", Pin}
                                 << "Error:ERRORE:Aggiungere almeno un farmaco alla ricetta";
        // Number and PIN stay empty, yet the card is what must be reported: its check comes before
        // theirs.
        QTest::newRow("another patient's card")
            << QStringList{"Text12", "9"}
            << "Error:ERRORE:Scheda visita non trovata per questo paziente";
    }
    void checksBeforeSaving()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        MessageLog log;
        QWidget *screen = Ui::open("Ricetta");
        QVERIFY(screen);
        // The search is skipped for the row with this exact tag and an empty list. Renaming the
        // row would make it search and then meet a different message.
        if (!typed.isEmpty() || QString(QTest::currentDataTag()) != "no patient searched") {
            Ui::setText(screen, "Text1", QString::number(m_patient));
            Ui::click(screen, "Command4");
        }
        // Steps through the pairs: four entries give i = 0 and 2, an empty list gives no step.
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            Ui::setText(screen, typed.at(i), typed.at(i + 1));
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{message});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM Ricette").toInt(), 0);
    }

    // The PIN is in the database and on its page, and in no file an export writes.
    void thePinLeavesNoExport()
    {
        TestDb::exec("INSERT INTO Ricette (Codice_paziente, numero_ricetta, pin, giorno) VALUES "
                     "(?, ?, ?, '2026-05-04')",
                     {m_patient, Number, Pin});
        // Prescription code 1 is the row just inserted, the first in a new database.
        TestDb::exec("INSERT INTO RigheRicetta (codice_ricetta, codice_aic, confezioni) VALUES "
                     "(1, '104512018', 1)");
        const QString folder = m_folder->filePath("esportazione");
        std::fflush(stdout);
        // The run returns an optional, so both an empty result and a code other than 0 fail here.
        QCOMPARE(CommandLine::run({"zampalog", "--export", folder}), std::optional<int>(0));
        QFile prescriptions(QDir(folder).filePath("Ricette.csv"));
        QVERIFY(prescriptions.open(QIODevice::ReadOnly));
        const QByteArray text = prescriptions.readAll();
        // The header goes straight from numero_ricetta to giorno: the pin column of the table is
        // left out.
        QVERIFY2(text.startsWith("codice,Codice_paziente,Codice_cliente,numero_scheda,"
                                 "numero_ricetta,giorno,utente\r\n"),
                 text.constData());
        // Shows that the row was exported, so the missing PIN is not just an empty file.
        QVERIFY(text.contains(Number));
        QDirIterator files(folder, QDir::Files);
        int read = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(Pin), qPrintable(file.fileName()));
            ++read;
        }
        // Without this the loop would pass on an empty folder, having compared nothing.
        QVERIFY(read > 10);
        QVERIFY(QFile::exists(QDir(folder).filePath("RigheRicetta.csv")));
    }

private:
    // Held by pointer so that init() can make them anew and cleanup() can drop them in a set
    // order.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<FixedDay> m_day;
    qint64 m_owner = 0;
    qint64 m_patient = 0;
};

ZAMPALOG_TEST(RicettaTest)

#include "RicettaTest.moc"
