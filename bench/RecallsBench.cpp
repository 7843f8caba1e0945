// The due recalls of a clinic with 10,000 recalls for 10,000 owners: the list the screen shows
// (the store's read, grouped by owner, and the rows given to the list), next to the sqlite3
// shell running the same statement on the same file.
//
//   bench_recalls

#include "Timing.h"
#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/stores/Recalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Times how long the program takes to read the due recalls and turn them into list rows, for the
// default filter and for one without dates. main makes the tables with a Connection in a temporary
// folder, and build fills them with one client, one patient and one recall per round. Each filter
// is then measured in process, with Recalls::due followed by Recalls::dueRows, and against a
// sqlite3 process whose query stops at the same last day.
constexpr int Count = 10000;
constexpr int Runs = 5;

// Each recall uses i as both its client and its patient code, which relies on the new tables
// numbering their rows from 1 in insertion order.
bool build(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *client = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Anagrafica (cognome, nome, tel_cellulare, e_mail) VALUES "
                       "(?1, 'Mario', '333 1234567', 'cliente@example.it')",
                       -1, &client, nullptr);
    sqlite3_stmt *patient = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Animali (Nome, Codice_cliente) VALUES ('Fido', ?1)", -1,
                       &patient, nullptr);
    sqlite3_stmt *recall = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Richiami (Codice_paziente, Codice_cliente, tipo_richiamo, "
                       "descrizione, data_scadenza, giorno_scadenza, stato_richiamo, "
                       "numero_avvisi) VALUES (?1, ?1, 'Vaccino', 'Polivalente', ?2, ?3, "
                       "'da avvisare', 0)",
                       -1, &recall, nullptr);
    // Read once, so every due day is an offset from the same date: i = 1 falls 328 days before it,
    // i = 10 five days after.
    const QDate today = Clock::today();
    for (int i = 1; i <= Count; ++i) {
        // Three or four clients share each surname, and the first name is the same for all, so
        // sorting by name leaves ties for the client code to settle.
        const QByteArray surname = QByteArray("Rossi") + QByteArray::number(i % 3000);
        sqlite3_bind_text(client, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(client);
        sqlite3_reset(client);
        // The temporary byte array lives until the end of this statement; SQLITE_TRANSIENT makes
        // SQLite copy the text before then.
        sqlite3_bind_text(patient, 1, QByteArray::number(i).constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(patient);
        sqlite3_reset(patient);
        // Due days spread over a year before and after today.
        const QDate due = today.addDays((i * 37) % 730 - 365);
        sqlite3_bind_int(recall, 1, i);
        sqlite3_bind_text(recall, 2, due.toString("dd/MM/yy").toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        // The day as one number, year first, so that comparing numbers compares dates: 14 December
        // 2026 becomes 20261214. The dd/MM/yy text beside it would not sort that way.
        sqlite3_bind_int64(recall, 3, (due.year() * 10000LL) + (due.month() * 100LL) + due.day());
        sqlite3_step(recall);
        sqlite3_reset(recall);
    }
    sqlite3_finalize(client);
    sqlite3_finalize(patient);
    sqlite3_finalize(recall);
    return Bench::commitAndClose(db);
}

template <typename Work> double best(Work work)
{
    return Bench::best(Runs, work);
}

void line(const char *name, double ms, double shell)
{
    Bench::line(name, ms, "shell", shell);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
        const Connection create; // the tables
    }
    if (!build(folder.filePath(DatabaseFileName))) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    // The left joins keep a recall even when its client or patient is not found. %1 takes the last
    // due day in the numeric form of giorno_scadenza.
    const QString statement = QStringLiteral(
        "SELECT r.*, a.cognome, a.nome, a.tel_cellulare, a.e_mail, p.Nome FROM Richiami r LEFT "
        "JOIN Anagrafica a ON a.Codice_cliente = r.Codice_cliente LEFT JOIN Animali p ON "
        "p.Codice_paziente = r.Codice_paziente WHERE r.giorno_scadenza <= %1 AND "
        "r.stato_richiamo IN ('da avvisare','avvisato') ORDER BY a.cognome, a.nome, "
        "r.Codice_cliente, r.giorno_scadenza, r.Codice_richiamo;");
    // Starting the process is part of the time. The file name is relative, so this needs the
    // working directory set above.
    const auto shell = [&](qint64 to) {
        return best([&] {
            QProcess sqlite;
            sqlite.start("sqlite3", {DatabaseFileName, statement.arg(to)});
            sqlite.waitForFinished(60000);
            sqlite.readAllStandardOutput();
        });
    };
    const Connection db;
    for (const auto &[name, filter] :
         {std::pair{"due list, default period", Recalls::defaultFilter()},
          std::pair{"due list, all 10,000", DueFilter{QDate(), QDate(), QString(), {}}}}) {
        std::size_t rows = 0;
        // The named copy of filter is there because C++17 lambdas cannot capture a structured
        // binding directly. rows is captured by reference and keeps the count of the last run.
        const double ms = best([&, filter = filter] {
            const std::vector<DueRecall> due = Recalls::due(db, filter);
            rows = static_cast<std::size_t>(Recalls::dueRows(due).size());
        });
        // A filter with no end date becomes 99991231, later than any due day build writes, so the
        // shell's query leaves out none of them.
        const QDate to = filter.to.isValid() ? filter.to : QDate(9999, 12, 31);
        line(name, ms, shell((to.year() * 10000LL) + (to.month() * 100LL) + to.day()));
        std::printf("  (%zu rows)\n", rows);
    }
    return 0;
}
