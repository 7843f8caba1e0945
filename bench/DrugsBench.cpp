// The drug catalogue at the size of the Ministry's whole list: the import of 30,000 lines next
// to the sqlite3 shell's .import of the same file, and the catalogue's searches (the store's
// rows as the list shows them, and the screen's search painted) next to the shell running the
// same query. Each line prints its time next to its anchor, measured in the same run.
//
//   bench_drugs

#include "core/db/Database.h"
#include "core/stores/DrugCatalogue.h"
#include "shell/Screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Drugs = 30000;

// A list in the published layout: names from a few hundred products, each in several packs.
QByteArray catalogue()
{
    // Twelve columns; each generated row must have as many fields, the last one empty.
    QByteArray text = "medicinale_veterinario;codice_aic;codice_gtin;descrizione_confezione;"
                      "principio_attivo;specie;atc_vet;ragione_sociale;modalita_prescrizione;"
                      "data_inizio_commercializzazione;data_fine_commercializzazione;"
                      "informazioni_aggiuntive\n";
    const char *substances[] = {"AMOXICILLINA", "MELOXICAM",    "FIPRONIL",    "ENROFLOXACINA",
                                "IVERMECTINA",  "KETAMINA",     "DOXICICLINA", "PREDNISOLONE",
                                "CEFALEXINA",   "METRONIDAZOLO"};
    for (int i = 0; i < Drugs; ++i) {
        const char *substance = substances[i % 10];
        // The pack description holds a semicolon inside quotes, so a reader that splits on every
        // semicolon would shift the fields after it. Row 12345 becomes "KETAMINAVET 1175 mg", AIC
        // 100012345, GTIN 08012345012345, a pack of 5, TRIIDRATO and QJ01CA25, with "-" as its end
        // date. Names repeat every 5,000 rows, so each stands on six rows with different codes. An
        // end date falls on every fiftieth row, 600 in all, and since 50 is a multiple of ten
        // these are all AMOXICILLINA.
        text += QStringLiteral("%1VET %2 mg;%3;%4;\"confezione da %5; blister\";%1 %6;Cane, "
                               "Gatto;QJ01CA%7;Farmaceutica Veterinaria S.p.A.;RNR - Ricetta non "
                               "ripetibile;01/01/2015;%8;\n")
                    .arg(QLatin1String(substance))
                    .arg(i / 10 % 500 * 5 + 5)
                    .arg(100000000 + i)
                    .arg(8012345000000LL + i, 14, 10, QLatin1Char('0'))
                    .arg(i % 7 + 1)
                    .arg(i % 3 == 0 ? "TRIIDRATO" : "SODICO")
                    .arg(i % 90 + 10)
                    .arg(i % 50 == 0 ? "31/12/2020" : "-")
                    .toUtf8();
    }
    return text;
}

// Returns the fastest run, which is the one least disturbed by other load on the machine. The
// starting -1 means "no run yet" and is also the result when runs is zero.
double millisecondsOf(const std::function<void()> &work, int runs = 5)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

// The best wall clock of a few runs of the sqlite3 shell on the database with these
// arguments; -1 without the shell.
double shellMs(const QString &database, const QStringList &arguments, int runs = 5,
               const std::function<void()> &before = {})
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Lets the bench go on without the shell: report prints the anchor as not available when it
    // gets -1.
    if (shell.isEmpty())
        return -1;
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        // Preparation such as deleting the old anchor file happens before the timer starts and is
        // not counted.
        if (before)
            before();
        QProcess process;
        // The rows go to the null device, so no time is spent carrying them back to this process.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(shell, QStringList{database} + arguments);
        // One failed start, timeout or non-zero exit makes the whole anchor -1, even if earlier
        // runs succeeded, so a failed command can't pass for a fast one.
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return -1;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

void report(const char *name, double ms, const char *anchorName, double anchor)
{
    // The test covers the -1 of a failed anchor and also keeps the ratio from dividing by zero.
    // For 12.0 ms against an anchor of 4.0 ms the line ends in 3.0x, so above 1 means slower than
    // the shell.
    if (anchor > 0)
        std::printf("%s: %.1f ms (%s %.1f ms, %.1fx)\n", name, ms, anchorName, anchor, ms / anchor);
    else
        std::printf("%s: %.1f ms (%s not available)\n", name, ms, anchorName);
    // Shows each figure as soon as it is measured, also when the output goes to a pipe or a file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QTemporaryDir folder;
    // The database is opened and removed by its bare name, so everything below depends on this
    // folder being the current one.
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        return 1;
    const QString file = folder.filePath(QStringLiteral("elenco.csv"));
    {
        // The block closes the file, so its whole content is written out before the import reads
        // it.
        QFile out(file);
        const QByteArray text = catalogue();
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return 1;
    }

    // The import into an empty catalogue, a fresh database each run.
    DrugCatalogue::ImportSummary summary;
    // Three runs instead of the default five. Removing the old file and creating the new database
    // are inside the timed work, so they count in the import's figure.
    const double imported = millisecondsOf(
        [&] {
            QFile::remove(QString::fromLatin1(DatabaseFileName));
            // Lives only for one run, so it is gone before the next run removes the file.
            const Connection db;
            summary = DrugCatalogue::importFile(db, file);
        },
        3);
    // summary holds the last run only. The count must be exact: a list that lost even one row
    // would make the searches below measure a smaller catalogue.
    if (!summary.imported() || summary.added != Drugs) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(summary.lines().join(' ')));
        return 1;
    }
    // The anchor has a database of its own, so the shell's import neither touches the catalogue
    // nor finds its table there.
    const QString anchorFile = folder.filePath(QStringLiteral("anchor.sqlite"));
    // The file is deleted before each run because .import creates the table from the header line
    // only when the table doesn't exist. In an existing table the header would go in as data and
    // the rows would pile up.
    const double shellImport = shellMs(anchorFile,
                                       {QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
                                        QStringLiteral(".import %1 CatalogoFarmaci").arg(file)},
                                       3, [&anchorFile] { QFile::remove(anchorFile); });
    report("import of 30,000 drugs", imported, "sqlite3 .import", shellImport);

    // The same list again: every line compared, nothing written.
    const double again = millisecondsOf(
        [&] {
            const Connection db;
            // The last timed import left its database in place, so all the lines are already known
            // here. Nothing may remove that file between the two measures.
            summary = DrugCatalogue::importFile(db, file);
        },
        3);
    report("import of the same 30,000 drugs again", again, "sqlite3 .import", shellImport);

    const QString database = QString::fromLatin1(DatabaseFileName);
    // typed goes to the store and shellQuery to the shell, and the two must ask for the same rows.
    // SQLite's LIKE ignores case for ASCII letters, so 'amox%' finds AMOXICILLINA: every tenth
    // row, 3,000 in all. The AIC search finds only row 12345, since the generated GTINs start with
    // 0. The empty text stands for the whole catalogue.
    const struct
    {
        const char *name;
        const char *typed;
        const char *shellQuery;
    } searches[] = {
        {"search \"amox\" (name or substance) at 30,000 drugs", "amox",
         "SELECT medicinale_veterinario, descrizione_confezione, codice_aic, codice_gtin, "
         "principio_attivo, ragione_sociale, ritirato, codice FROM CatalogoFarmaci WHERE "
         "medicinale_veterinario LIKE 'amox%' OR principio_attivo LIKE 'amox%' ORDER BY "
         "medicinale_veterinario, codice"},
        {"search \"meloxicam\" (substance) at 30,000 drugs", "meloxicam",
         "SELECT medicinale_veterinario, descrizione_confezione, codice_aic, codice_gtin, "
         "principio_attivo, ragione_sociale, ritirato, codice FROM CatalogoFarmaci WHERE "
         "medicinale_veterinario LIKE 'meloxicam%' OR principio_attivo LIKE 'meloxicam%' ORDER "
         "BY medicinale_veterinario, codice"},
        {"search by AIC at 30,000 drugs", "100012345",
         "SELECT medicinale_veterinario, descrizione_confezione, codice_aic, codice_gtin, "
         "principio_attivo, ragione_sociale, ritirato, codice FROM CatalogoFarmaci WHERE "
         "codice_aic LIKE '100012345%' OR codice_gtin LIKE '100012345%' ORDER BY "
         "medicinale_veterinario, codice"},
        {"whole catalogue at 30,000 drugs", "",
         "SELECT medicinale_veterinario, descrizione_confezione, codice_aic, codice_gtin, "
         "principio_attivo, ragione_sociale, ritirato, codice FROM CatalogoFarmaci ORDER BY "
         "medicinale_veterinario, codice"},
    };
    for (const auto &search : searches) {
        // The rows counted and the first screenful read, as the list shows them.
        const double store = millisecondsOf([&] {
            // The search is run anew each time, so counting is measured along with reading. At
            // most 40 rows are read and a shorter answer stops at its own size, while the shell
            // prints all the rows it finds.
            const std::unique_ptr<ListRows> rows =
                DrugCatalogue::search(QString::fromLatin1(search.typed));
            for (qsizetype row = 0; rows && row < std::min<qsizetype>(rows->size(), 40); ++row)
                rows->row(row);
        });
        const double shell = shellMs(database, {QString::fromLatin1(search.shellQuery)});
        report(search.name, store, "shell", shell);
    }

    // The screen's search, the list filled and painted.
    QWidget *screen = Screens::open(QStringLiteral("CatalogoFarmaci"));
    if (!screen)
        return 1;
    auto *box = screen->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *button = screen->findChild<QAbstractButton *>(QStringLiteral("Command1"));
    // The click starts the search and processEvents then handles the paint requests it posted, so
    // both fall inside the time.
    const double painted = millisecondsOf([&] {
        box->setText(QStringLiteral("amox"));
        button->click();
        QCoreApplication::processEvents();
    });
    // Entry 0 is the "amox" query, the same text typed into the screen. The order of the table
    // above matters for this line.
    report("screen search \"amox\" painted at 30,000 drugs", painted, "shell",
           shellMs(database, {QString::fromLatin1(searches[0].shellQuery)}));
    screen->close();
    return 0;
}
