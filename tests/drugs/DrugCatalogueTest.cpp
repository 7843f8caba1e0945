/*
 * Feeds fixed lists to the catalogue's import and checks the summary, the stored fields, the
 * searches, and the same import through the command line and the screen. Most tests open a work
 * folder, fix the day at 4 May 2026, import a list and only then read back. The folder gives a
 * test its own empty catalogue, and the day decides which packs count as withdrawn, so the
 * expected numbers do not depend on when the tests run.
 */
#include "DrugFixtures.h"
#include "support/CommandCapture.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "core/stores/DrugCatalogue.h"
#include "drugs/CatalogoFarmaci.h"
#include "ui/ResultList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using DrugCatalogue::ImportSummary;

// The lines the catalogue refused, as "line: reason".
QStringList refusals(const ImportSummary &summary)
{
    QStringList lines;
    for (const DrugCatalogue::Refusal &refusal : summary.refused)
        lines << QString::number(refusal.line) + ": " + refusal.reason;
    return lines;
}

ImportSummary import(const QByteArray &bytes)
{
    const Connection db;
    return DrugCatalogue::importText(db, bytes);
}

// Takes over the rows, reads the AIC code from column 2 and sorts the codes, so that a search is
// compared by what it found and not by its order. A null pointer gives an empty list.
QStringList aics(std::unique_ptr<ListRows> rows)
{
    QStringList found;
    for (qsizetype row = 0; rows && row < rows->size(); ++row)
        found << rows->cell(row, 2);
    found.sort();
    return found;
}

} // namespace

// The catalogue of veterinary medicines: the import of the Ministry's list, its searches, the
// command and the screen.
class DrugCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed check too, so a screen left open by one test is not there for the next.
    void cleanup() { Ui::closeAll(); }

    void importCountsAndRefusesWithTheLine()
    {
        WorkFolder folder;
        // A pack is withdrawn once its last day on sale is past. With today fixed at 2026-05-04,
        // 2020-12-31 is past; on the real day further packs could lapse and the counts would
        // drift.
        FixedDay day(QDate(2026, 5, 4));
        const ImportSummary summary = import(DrugFixtures::Catalogue);
        QVERIFY2(summary.imported(), qPrintable(summary.problem));
        // The 17 read are the 11 added and the 6 refused, which do not make the import fail. The
        // withdrawn pack is one of the 11, as the table's row count below shows.
        QCOMPARE(summary.read, 17);
        QCOMPARE(summary.added, 11);
        QCOMPARE(summary.changed, 0);
        QCOMPARE(summary.withdrawn, 1);
        // 10333002 has eight digits, 203330029 has nine but begins with 2, and 32/13/2019 has no
        // valid day or month. The numbers are places in the file and not a count of what was read,
        // so 20 can appear with only 17 read.
        QCOMPARE(refusals(summary),
                 (QStringList{
                     "12: codice AIC \"10333002\" non valido (nove cifre, la prima 1 o 5)",
                     "13: codice AIC \"203330029\" non valido (nove cifre, la prima 1 o 5)",
                     "14: 4 campi invece di 12",
                     "16: manca il nome del medicinale",
                     "17: data di commercializzazione \"32/13/2019\" non valida",
                     "20: virgolette non chiuse",
                 }));
        QCOMPARE(summary.lines().first(), QString("Righe lette: 17; farmaci nuovi: 11; cambiati: "
                                                  "0; ritirati: 1; righe rifiutate: 6."));
        QCOMPARE(summary.lines().at(3), QString("Riga 14 rifiutata: 4 campi invece di 12."));
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci").toInt(), 11);
    }

    // Quoted fields keep their semicolons, quotes and line ends; accents come through; days
    // are kept as yyyy-MM-dd, "-" as none.
    void fieldsAreReadAsPublished()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QVERIFY(import(DrugFixtures::Catalogue).imported());
        const Connection db;
        // Starts as true, so the check below passes only if the lookup itself sets it to false.
        bool failed = true;
        const std::optional<CatalogueDrug> clavudog =
            DrugCatalogue::byAic(db, "105230011", &failed);
        QVERIFY(!failed && clavudog);
        QCOMPARE(clavudog->name, QString("CLAVUDOG; 50 mg + 12,5 mg"));
        QCOMPARE(clavudog->package, QString("blister da 10 \"compresse appetibili\""));
        QCOMPARE(clavudog->notes, QString("Conservare a temperatura inferiore a 25 °C"));
        QCOMPARE(clavudog->onSaleFrom, QString("2015-06-01"));
        QCOMPARE(clavudog->onSaleUntil, QString());
        QVERIFY(!clavudog->withdrawn);

        // Found by its GTIN this time. The AIC that comes back starts with 5, the other first
        // digit the import accepts, and the line end inside the notes is still there.
        const std::optional<CatalogueDrug> equiverm =
            DrugCatalogue::byGtin(db, "08012345000066", &failed);
        QVERIFY(!failed && equiverm);
        QCOMPARE(equiverm->name, QString("ÉQUIVERM pasta orale"));
        QCOMPARE(equiverm->aic, QString("500123019"));
        QCOMPARE(equiverm->notes, QString("Tempo di attesa:\r\ncarne 34 giorni"));

        const std::optional<CatalogueDrug> meloxidol =
            DrugCatalogue::byAic(db, "106780027", &failed);
        QVERIFY(meloxidol);
        QCOMPARE(meloxidol->holder, QString("Società Farmaceutica Veterinaria Italiana S.p.A."));
        QCOMPARE(meloxidol->onSaleUntil, QString("2020-12-31"));
        QVERIFY(meloxidol->withdrawn);
        // On sale until a day still to come is on sale.
        QVERIFY(!DrugCatalogue::byAic(db, "104660014", &failed)->withdrawn);
        QVERIFY(!DrugCatalogue::byAic(db, "103330017", &failed)->gtin.size());
    }

    // The next list, in another order of headings, replaces the packs it names and keeps the
    // others; a withdrawn pack stays, marked.
    void aSecondImportChangesAndKeeps()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QVERIFY(import(DrugFixtures::Catalogue).imported());
        const ImportSummary next = import(DrugFixtures::NextList);
        QVERIFY2(next.imported(), qPrintable(next.problem));
        QCOMPARE(next.read, 4);
        QCOMPARE(next.added, 1);
        QCOMPARE(next.changed, 2);
        QCOMPARE(next.withdrawn, 1);
        QCOMPARE(refusals(next), QStringList());
        // The 11 packs of the first list and 1 new one: those the second list leaves out are kept.
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci").toInt(), 12);
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci WHERE codice_aic = ?",
                                {"104512018"})
                     .toInt(),
                 1);
        const Connection db;
        bool failed = true;
        const std::optional<CatalogueDrug> changed = DrugCatalogue::byAic(db, "104512018", &failed);
        QVERIFY(changed);
        // These fields come from several columns, so reading by position instead of by heading
        // would mix them up in this list.
        QCOMPARE(changed->package, QString("14 compresse divisibili"));
        QCOMPARE(changed->gtin, QString("08012345000011"));
        QCOMPARE(changed->substance, QString("AMOXICILLINA TRIIDRATO"));
        QCOMPARE(changed->holder, QString("Vetfarma S.p.A."));
        QCOMPARE(changed->onSaleFrom, QString("2012-03-15"));
        const std::optional<CatalogueDrug> withdrawn =
            DrugCatalogue::byAic(db, "104990012", &failed);
        // This pack was still on sale after the first list; its last day, 2025-01-01, is now past.
        // It keeps its row and is still found by its code.
        QVERIFY(withdrawn && withdrawn->withdrawn);
        QCOMPARE(withdrawn->onSaleUntil, QString("2025-01-01"));
        const std::optional<CatalogueDrug> added = DrugCatalogue::byAic(db, "104880019", &failed);
        QVERIFY(added);
        QCOMPARE(added->name, QString("NUOVOVET 10 mg"));
        QCOMPARE(added->substance, QString("NUOVINA"));

        // The same list again changes nothing.
        const ImportSummary again = import(DrugFixtures::NextList);
        // The withdrawn count is 0 too, although 104990012 is still withdrawn: it counts the packs
        // that become so with this import.
        QCOMPARE(again.added + again.changed + again.withdrawn, 0);
        QCOMPARE(again.read, 4);
    }

    void aFileThatIsNotTheListWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << "il file è vuoto.";
        // Only codice_aic is named although this list has just two headings, so the other absent
        // columns are not required. The next row lacks both required ones and gets their names
        // joined by a comma.
        QTest::newRow("no AIC heading")
            << QByteArray("medicinale_veterinario;codice_gtin\nAMOXIVET;08012345000011\n")
            << "mancano le colonne codice_aic: il file non sembra l'elenco dei medicinali "
               "veterinari del Ministero della Salute.";
        QTest::newRow("another file")
            << QByteArray("cognome;nome\nRossi;Mario\n")
            << "mancano le colonne codice_aic, medicinale_veterinario: il file non sembra "
               "l'elenco dei medicinali veterinari del Ministero della Salute.";
    }
    void aFileThatIsNotTheListWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        WorkFolder folder;
        const ImportSummary summary = import(bytes);
        QVERIFY(!summary.imported());
        QCOMPARE(summary.problem, problem);
        QCOMPARE(summary.lines(), QStringList{"Catalogo non importato: " + problem});
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci").toInt(), 0);
    }

    // A file written as Windows-1252 reads with its accents.
    void anOlderFileReadsAsWindows1252()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QByteArray bytes = DrugFixtures::NextList;
        // Byte E8 is è in Windows-1252, but followed by a space it is not valid UTF-8, so the text
        // can only be read the older way. The space also ends the hex escape, which would
        // otherwise take in the digits of 10.
        bytes.replace("NUOVOVET 10 mg", "NUOVOVET \xe8 10 mg");
        QVERIFY(import(bytes).imported());
        const Connection db;
        bool failed = true;
        QCOMPARE(DrugCatalogue::byAic(db, "104880019", &failed)->name, QString("NUOVOVET è 10 mg"));
    }

    void searchFindsByNameSubstanceAicAndGtin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name, small letters") << "amoxiv" << QStringList{"104512018", "104512020"};
        // The longer "amoxiv" reaches two packs by name; "amox" also reaches CLAVUDOG, 105230011,
        // through its substance.
        QTest::newRow("name or substance")
            << "amox" << QStringList{"104512018", "104512020", "105230011"};
        QTest::newRow("substance") << "Meloxicam" << QStringList{"106780015", "106780027"};
        // The stored name begins with a capital É. SQLite's built-in LIKE folds only ASCII
        // letters, so matching é takes more than that.
        QTest::newRow("accented first letter") << "équi" << QStringList{"500123019"};
        QTest::newRow("AIC") << "104990024" << QStringList{"104990024"};
        QTest::newRow("AIC's start") << "10499" << QStringList{"104990012", "104990024"};
        QTest::newRow("GTIN") << "08012345000073" << QStringList{"104990012"};
        QTest::newRow("spaces around") << "  fipronil " << QStringList{"104990012", "104990024"};
        QTest::newRow("nothing") << "zzz" << QStringList();
        // AMOXIVET holds these letters at the end of the word, but names are matched from their
        // start.
        QTest::newRow("middle of a name is no start") << "VET" << QStringList();
        QTest::newRow("empty: every pack")
            << "" << QStringList{"103330017", "104401010", "104512018", "104512020",
                                 "104660014", "104990012", "104990024", "105230011",
                                 "106780015", "106780027", "500123019"};
    }
    void searchFindsByNameSubstanceAicAndGtin()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QVERIFY(import(DrugFixtures::Catalogue).imported());
        QCOMPARE(aics(DrugCatalogue::search(text)), found);
    }

    // The list is in the order of the names, the first name at the top; a withdrawn pack says so.
    void searchShowsNamesInOrder()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QVERIFY(import(DrugFixtures::Catalogue).imported());
        const std::unique_ptr<ListRows> rows = DrugCatalogue::search("mel");
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        QStringList states;
        // Column 6 is empty for a pack on sale, so its text ends in a bare space: "106780015 ".
        for (qsizetype row = 0; row < rows->size(); ++row)
            states << rows->cell(row, 2) + " " + rows->cell(row, 6);
        QCOMPARE(states.size(), 2);
        QVERIFY(states.contains("106780027 Ritirato"));
        QVERIFY(states.contains("106780015 "));
        const std::unique_ptr<ListRows> all = DrugCatalogue::search("");
        QStringList names;
        // Walked from the last row to the first, because the last row is the top of the list: this
        // order starts at AMOXIVET and ends at ÉQUIVERM, the accented capital after the plain
        // letters.
        for (qsizetype row = all->size() - 1; row >= 0; --row)
            names << all->cell(row, 0);
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b) < 0; });
        QCOMPARE(names.first(), QString("AMOXIVET 250 mg"));
        QCOMPARE(names.last(), QString("ÉQUIVERM pasta orale"));
    }

    void commandImportsAndPrintsTheSummary()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        // The command does not create a database and ends with status 2 in a folder without one,
        // so this query has to come first.
        TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci"); // the folder's database
        const QString file = folder.filePath("elenco.csv");
        QVERIFY(DrugFixtures::write(file, DrugFixtures::Catalogue));
        const CommandRun run = runCommand({"--importa-farmaci", file});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.output.startsWith("Righe lette: 17; farmaci nuovi: 11; cambiati: 0; "
                                       "ritirati: 1; righe rifiutate: 6.\n"),
                 qPrintable(run.output));
        QVERIFY(run.output.contains("Riga 20 rifiutata: virgolette non chiuse.\n"));
        QCOMPARE(run.errors, QString());
        QCOMPARE(TestDb::scalar("SELECT COUNT(*) FROM CatalogoFarmaci").toInt(), 11);

        const CommandRun missing = runCommand({"--importa-farmaci", folder.filePath("manca.csv")});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.errors.contains("il file"));
        const CommandRun wrong = runCommand({"--importa-farmaci"});
        QCOMPARE(wrong.status, 2);
        QCOMPARE(wrong.errors, QString("Uso: zampalog --importa-farmaci FILE.csv\n"));
    }

    // A folder without a database is the wrong folder: the command says so and makes none.
    void commandRefusesAFolderWithoutADatabase()
    {
        if (TestDb::onServer())
            QSKIP("about the database file");
        QTemporaryDir empty;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(empty.path()));
        const QString file = empty.filePath("elenco.csv");
        QVERIFY(DrugFixtures::write(file, DrugFixtures::Catalogue));
        const CommandRun run = runCommand({"--importa-farmaci", file});
        // Looked up before the old directory is put back, and both before any comparison, since a
        // failed QCOMPARE leaves the function at once and QTemporaryDir deletes its folder on the
        // way out.
        const bool made = QFileInfo::exists(empty.filePath("prova97_2.sqlite"));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(run.status, 2);
        QVERIFY2(run.errors.contains("nessun database in "), qPrintable(run.errors));
        QCOMPARE(run.output, QString());
        QVERIFY(!made);
    }

    void commandIsInTheHelp()
    {
        const CommandRun run = runCommand({"--help"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.output.contains("  --importa-farmaci FILE.csv\n      importa nel catalogo"));
    }

    void screenSearchesAsTheUserTypes()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        QVERIFY(import(DrugFixtures::Catalogue).imported());
        // Collects the messages shown to the user. takeSummary also empties it, so each check sees
        // only what came since the last.
        MessageLog log;
        QWidget *screen = Ui::open("CatalogoFarmaci");
        QVERIFY(screen && QTest::qWaitForWindowExposed(screen));
        screen->activateWindow();
        // A widget has the keyboard focus only in an active window, so the focus check below needs
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QCOMPARE(screen->windowTitle(), QString("Catalogo Farmaci"));
        auto *list = screen->findChild<ResultList *>("ListView1");
        QVERIFY(list);
        QCOMPARE(list->count(), 11);
        QCOMPARE(screen->findChild<QLabel *>("Label1")->text(), QString("Farmaci trovati: 11"));
        auto *box = screen->findChild<QLineEdit *>("Text1");
        QVERIFY(box);
        QCOMPARE(QApplication::focusWidget(), box);
        // Keys are sent one by one and no button is pressed: the list must follow the typing, down
        // to the two FIPROSPOT packs.
        QTest::keyClicks(box, "fipro");
        QCOMPARE(box->text(), QString("fipro"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->text(0, 0), QString("FIPROSPOT 50 mg"));
        QCOMPARE(list->text(1, 0), QString("FIPROSPOT 134 mg"));
        QCOMPARE(list->text(0, 2), QString("104990012"));
        QCOMPARE(log.takeSummary(), QStringList());

        box->setText("zzz");
        // The button searches too, and answers an empty result with a notice: one in all for the
        // new text and the click.
        Ui::click(screen, "Command1");
        QCOMPARE(log.takeSummary(), QStringList{"Notice:Zampalog:Nessun Farmaco trovato"});
        QCOMPARE(list->count(), 0);
    }

    void screenImportsAFile()
    {
        WorkFolder folder;
        FixedDay day(QDate(2026, 5, 4));
        MessageLog log;
        auto *screen = qobject_cast<CatalogoFarmaci *>(Ui::open("CatalogoFarmaci"));
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QPushButton *>("Command2")->text(),
                 QString("Importa Elenco..."));
        const QString file = folder.filePath("elenco.csv");
        QVERIFY(DrugFixtures::write(file, DrugFixtures::NextList));
        screen->importFile(file);
        // The catalogue was empty, so all four packs are new, the withdrawn one among them. The
        // same list imported after the first catalogue gives 1 new and 2 changed.
        QCOMPARE(log.takeSummary(),
                 QStringList{"Notice:Zampalog:Righe lette: 4; farmaci nuovi: 4; cambiati: 0; "
                             "ritirati: 1; righe rifiutate: 0."});
        QCOMPARE(screen->findChild<ResultList *>("ListView1")->count(), 4);

        // A file that is not there gives a single error, opening with the words lines() uses for a
        // failed import.
        screen->importFile(folder.filePath("manca.csv"));
        const QStringList refused = log.takeSummary();
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().startsWith("Error:ERRORE:Catalogo non importato: il file "),
                 qPrintable(refused.first()));
    }
};

ZAMPALOG_TEST(DrugCatalogueTest)

#include "DrugCatalogueTest.moc"
