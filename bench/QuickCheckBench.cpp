// The check made when the program opens its database (PRAGMA quick_check, once per run), on a
// clinic's years of history: 100,000 clients and 100,000 invoices.
//
//   bench_quickcheck            build the database in a temporary folder and time the check
//   bench_quickcheck -keep DIR  also leave the database in DIR; a later run reuses it
//
// Each figure is the best of a few runs, next to the sqlite3 shell running the same pragma on
// the same file.

#include "Timing.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Clients = 100000;
constexpr int Invoices = 100000;
constexpr int Runs = 5;

// Writes through the SQLite C API rather than Connection, so the tables Anagrafica and Fatture
// must already exist in the file.
bool build(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *client = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Anagrafica (tipo_persona, cognome, nome, citta, provincia, "
                       "cap, indirizzo, codice_fiscale, tel_cellulare, e_mail, registrato_il) "
                       "VALUES ('Fisica', ?1, 'Mario', 'Bologna', 'BO', '40100', ?2, ?3, "
                       "'333 1234567', 'cliente@example.it', '13/12/26')",
                       -1, &client, nullptr);
    // Surnames repeat every 2000 rows, so 50 clients share each one; address and tax code differ
    // on every row.
    for (int i = 0; i < Clients; ++i) {
        const QByteArray surname = QByteArray("Rossi") + QByteArray::number(i % 2000);
        const QByteArray address = "Via Emilia " + QByteArray::number(i);
        // Zero padding keeps the code at 16 characters: i = 42 gives RSSMRA0000000042.
        const QByteArray taxCode = "RSSMRA" + QByteArray::number(i).rightJustified(10, '0');
        sqlite3_bind_text(client, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(client, 2, address.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(client, 3, taxCode.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(client);
        sqlite3_reset(client);
    }
    sqlite3_finalize(client);
    sqlite3_stmt *invoice = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Fatture (anno_riferimento, numerofattura, Importo_visita, "
                       "data_fattura, totale_imponibile, iva_20, enpav_2, Totale_fattura, "
                       "totale_complessivo, Codice_cliente, Tipo_Pagamento, stato_fattura) "
                       "VALUES (?1, ?2, 50, ?3, 50, 10, 1, 61, 61, ?4, 'Contanti', 'Emessa')",
                       -1, &invoice, nullptr);
    for (int i = 0; i < Invoices; ++i) {
        // Each year takes 4000 invoices and the number restarts at 1: i = 3999 is number 4000 of
        // 2000, i = 4000 is number 1 of 2001, and the last row falls in 2024. The pair of year and
        // number therefore never repeats.
        const int year = 2000 + i / 4000;
        // Days stop at 28 so that the date exists in every month; i = 27 gives 28/04/00.
        const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/" +
                               QByteArray::number(1 + i % 12).rightJustified(2, '0') + "/" +
                               QByteArray::number(year % 100).rightJustified(2, '0');
        const QByteArray owner = QByteArray::number(1 + i % Clients);
        sqlite3_bind_int(invoice, 1, year);
        sqlite3_bind_int(invoice, 2, 1 + i % 4000);
        sqlite3_bind_text(invoice, 3, day.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(invoice, 4, owner.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(invoice);
        sqlite3_reset(invoice);
    }
    sqlite3_finalize(invoice);
    // Ends the transaction begun above. Both statements are finalized first, since sqlite3_close
    // refuses a connection that still has live statements.
    return Bench::commitAndClose(db);
}

// The best of Runs checks, or -1 as soon as one of them fails.
double programMs()
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        // Each run gets its own connection, opened before the timer starts so that opening it is
        // not counted.
        const Connection db;
        QElapsedTimer timer;
        timer.start();
        Query check(db, QStringLiteral("PRAGMA quick_check"));
        // SQLite answers with the single row "ok" when it finds nothing wrong, and with
        // descriptions of the problems otherwise, so the first row decides.
        if (!check.exec() || !check.next() || check.raw().value(0).toString() != "ok")
            return -1;
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// This time includes starting the sqlite3 process and opening the file, which programMs leaves
// out.
double shellMs()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return -1;
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {DatabaseFile::path(), QStringLiteral("PRAGMA quick_check")});
        // -1 removes QProcess's default limit of 30 seconds.
        process.waitForFinished(-1);
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    QString folder = temporary.path();
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype keep = arguments.indexOf(QStringLiteral("-keep"));
    // A -keep with no folder after it is ignored, and the run stays in the temporary folder.
    if (keep >= 0 && keep + 1 < arguments.size()) {
        folder = arguments.at(keep + 1);
        QDir().mkpath(folder);
    }
    QDir::setCurrent(folder);
    if (!QFile::exists(DatabaseFile::path())) {
        {
            const Connection create; // the tables, as the program makes them
        }
        if (!build(DatabaseFile::path())) {
            std::fprintf(stderr, "cannot build the database\n");
            return 1;
        }
    }
    QElapsedTimer opening;
    opening.start();
    {
        const Connection first; // the first connection of the run checks the file
    }
    const double openMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    const double ours = programMs();
    const double shell = shellMs();
    if (ours < 0) {
        std::fprintf(stderr, "quick_check failed\n");
        return 1;
    }
    std::printf("database: %d clients, %d invoices, %.1f MB\n", Clients, Invoices,
                static_cast<double>(QFileInfo(DatabaseFile::path()).size()) / 1e6);
    if (shell > 0)
        std::printf("quick_check: %.1f ms (shell %.1f ms, %.1fx)\n", ours, shell, ours / shell);
    else
        std::printf("quick_check: %.1f ms (no sqlite3 shell)\n", ours);
    std::printf("first connection of the run, check included: %.1f ms\n", openMs);
    return 0;
}
