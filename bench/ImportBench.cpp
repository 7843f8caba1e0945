// The import of the previous program's Access archive at the size of a busy clinic: 100,000
// clients, 150,000 patients and 100,000 invoices, in the form AccessReader yields them. Each
// import is timed next to SQLite inserting the same rows, already converted, in one transaction
// into the same tables.
//
//   bench_import

#include "core/db/Schema.h"
#include "core/import/AccessImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Also the modulus for the owner codes in patients() and invoices(): 1 + i % Clients stays within
// 1 to 100000, the codes clients(Clients) produces. Changing it changes those references too.
constexpr int Clients = 100000;
constexpr int Patients = 150000;
constexpr int InvoiceRows = 100000;

// Wraps a cell so that it can stand beside std::nullopt, the empty cell, in a row's initializer.
// Literals such as "Forlì" reach it through QString's const char * constructor, which decodes
// UTF-8.
std::optional<QString> text(const QString &value)
{
    return value;
}

// Cells are matched to columns by position alone, so the names, the type overrides and the row
// initializer must keep the same order and length. With rows = 0 the loop never runs and only the
// columns come back, which is how archiveWith() makes its empty tables.
AccessTables::Table clients(int rows)
{
    AccessTables::Table table{QStringLiteral("Anagrafica"), {}, {}};
    const char *names[] = {"Codice_cliente", "tipo_persona",   "cognome",       "nome",
                           "citta",          "provincia",      "cap",           "indirizzo",
                           "nato_a",         "sesso",          "partita_iva",   "codice_fiscale",
                           "tel_abitazione", "tel_secondario", "tel_cellulare", "e_mail",
                           "registrato_da",  "registrato_il"};
    for (const char *name : names)
        table.columns.push_back({QString::fromLatin1(name), QStringLiteral("Text")});
    // Every column starts as Text; the exceptions are set by index: 0 is Codice_cliente, 17 is
    // registrato_il.
    table.columns[0].type = QStringLiteral("Long Integer");
    table.columns[17].type = QStringLiteral("DateTime");
    for (int i = 1; i <= rows; ++i) {
        // The surname repeats every 2000 rows and the first name every 40, so the 100,000 clients
        // share 2000 full names, 50 clients to each. The year runs from 2010 to 2025: i = 15 gives
        // 2025, i = 16 gives 2010 again.
        table.rows.push_back(
            {QString::number(i), text("Fisica"), text(QStringLiteral("D_Angelò%1").arg(i % 2000)),
             text(QStringLiteral("Niccolò%1").arg(i % 40)), text("Forlì"), text("FC"),
             text("47121"), text(QStringLiteral("Via Roma %1").arg(i % 300)), text("Forlì"),
             text("Maschio"), std::nullopt, text(QStringLiteral("RSSMRA80A01D704%1").arg(i % 10)),
             text("0543 123456"), std::nullopt, text("333 1234567"), text("cliente@example.it"),
             text("Anna"), text(QStringLiteral("20%1-05-04 00:00:00").arg(10 + i % 16))});
    }
    return table;
}

AccessTables::Table patients(int rows)
{
    AccessTables::Table table{QStringLiteral("Animali"), {}, {}};
    const char *names[] = {"Codice_paziente",
                           "Nome",
                           "Specie",
                           "Razza",
                           "Sesso",
                           "Età",
                           "Peso",
                           "Codice_cliente",
                           "Numero_tatuaggio",
                           "Numero_microchip",
                           "Data_inserimento"};
    // fromUtf8 rather than fromLatin1, because "Età" is not ASCII; read as Latin-1 it would become
    // a different column name.
    for (const char *name : names)
        table.columns.push_back({QString::fromUtf8(name), QStringLiteral("Text")});
    // Here 6 is Peso, 7 the owner's code and 10 Data_inserimento. Età stays Text although its
    // cells hold a number.
    table.columns[0].type = QStringLiteral("Long Integer");
    table.columns[6].type = QStringLiteral("Double");
    table.columns[7].type = QStringLiteral("Long Integer");
    table.columns[10].type = QStringLiteral("DateTime");
    for (int i = 1; i <= rows; ++i) {
        // The microchip ends in the row number, so no two patients share one. Owner codes wrap
        // after 100,000: patient 1 gets client 2, patient 99999 gets client 100000, patient 100000
        // gets client 1.
        table.rows.push_back({QString::number(i), text(QStringLiteral("Fido%1").arg(i % 1000)),
                              text("Cane"), text("Meticcio"), text("Maschio"), text("3"),
                              text("12.5"), QString::number(1 + i % Clients), std::nullopt,
                              text(QStringLiteral("3802600%1").arg(i)),
                              text("2026-11-30 00:00:00")});
    }
    return table;
}

AccessTables::Table invoices(int rows)
{
    AccessTables::Table table{QStringLiteral("Fatture"), {}, {}};
    const char *names[] = {"anno_riferimento",
                           "numerofattura",
                           "Importo_visita",
                           "Importo_vaccini",
                           "Importo_chirurgia",
                           "Importo_prest_mediche",
                           "esami_di_laboratorio",
                           "importo_terapia",
                           "data_fattura",
                           "totale_imponibile",
                           "iva_20",
                           "enpav_2",
                           "ritenuta_acconto",
                           "Totale_fattura",
                           "totale_complessivo",
                           "Codice_cliente",
                           "Tipo_Pagamento",
                           "stato_fattura"};
    for (const char *name : names)
        table.columns.push_back({QString::fromLatin1(name), QStringLiteral("Currency")});
    // The columns start as Currency, and after the overrides only 2 to 7 remain so, the single
    // amounts from Importo_visita to importo_terapia. Codice_cliente, column 15, is Text here,
    // while in the other two tables it is a Long Integer.
    table.columns[0].type = table.columns[1].type = QStringLiteral("Long Integer");
    for (int c : {8, 15, 16, 17})
        table.columns[static_cast<size_t>(c)].type = QStringLiteral("Text");
    for (int c : {9, 10, 11, 12, 13, 14})
        table.columns[static_cast<size_t>(c)].type = QStringLiteral("Double");
    // Counts from 0, unlike the other two tables, so that division and remainder split evenly into
    // 5000 invoices a year.
    for (int i = 0; i < rows; ++i) {
        // i = 4999 is invoice 5000 of 2000, i = 5000 is invoice 1 of 2001, and the last row,
        // 99999, is invoice 5000 of 2019. The pair of year and number therefore never repeats.
        const int year = 2000 + i / 5000;
        // The amounts agree with each other: 100 + 20.5 is the overall 120.5, and so is 98.77 +
        // 19.75 + 1.98.
        table.rows.push_back({QString::number(year), QString::number(1 + i % 5000),
                              text("100.0000"), text("20.5000"), std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, text("03/01/26"), text("98.77"),
                              text("19.75"), text("1.98"), std::nullopt, std::nullopt,
                              text("120.5"), QString::number(1 + i % Clients), text("Contanti"),
                              text("Attiva")});
    }
    return table;
}

// The archive with every table, all empty but the given one.
AccessTables archiveWith(const AccessTables::Table &filled)
{
    AccessTables archive;
    // The filled table takes the place of the empty one with the same name, so it must bear one of
    // these three names; under another its rows would not enter the archive.
    AccessTables::Table empty[] = {clients(0), patients(0), invoices(0)};
    for (AccessTables::Table &table : empty)
        archive.add(table.name == filled.name ? filled : table);
    archive.add({QStringLiteral("Numerazione"),
                 {{QStringLiteral("anno_riferimento"), QStringLiteral("Long Integer")},
                  {QStringLiteral("numero_fattura"), QStringLiteral("Long Integer")}},
                 {}});
    archive.add({QStringLiteral("SchedaPaziente"),
                 {{QStringLiteral("Numeroscheda"), QStringLiteral("Long Integer")}},
                 {}});
    archive.add({QStringLiteral("Farmaci"),
                 {{QStringLiteral("Nome_farmaco"), QStringLiteral("Text")}},
                 {}});
    archive.add({QStringLiteral("Agendanote"),
                 {{QStringLiteral("Codice_nota"), QStringLiteral("Long Integer")}},
                 {}});
    return archive;
}

// The anchor: the same rows, converted beforehand, inserted by SQLite in one transaction into
// a new file with the same tables and settings.
double sqliteInsert(const AccessTables::Table &table, const QString &path)
{
    // The text is kept as UTF-8 bytes beside its value, so that encoding it stays out of the timed
    // part and the bytes have a fixed address to bind from.
    struct Value
    {
        QVariant value;
        QByteArray utf8;
    };
    std::vector<std::vector<Value>> rows;
    rows.reserve(table.rows.size());
    // The columns are in the order of the clinic's table in these archives.
    for (const AccessRow &row : table.rows) {
        std::vector<Value> values;
        for (size_t c = 0; c < row.size(); ++c) {
            // The kind depends on table and position. In Fatture, columns 0 and 1 are Integer, the
            // other columns not typed Text are Amount (Importo_visita, for one), and data_fattura
            // stays Text. In the other tables column 0 is Code and the rest go as Text, even Peso,
            // whose Double type is still passed to convert().
            AccessImport::Kind kind = AccessImport::Kind::Text;
            if (c == 0 && table.name != QLatin1String("Fatture"))
                kind = AccessImport::Kind::Code;
            else if (table.name == QLatin1String("Fatture") &&
                     table.columns[c].type != QLatin1String("Text"))
                kind = c < 2 ? AccessImport::Kind::Integer : AccessImport::Kind::Amount;
            const QVariant value = AccessImport::convert(table.columns[c].type, kind, row[c]).value;
            values.push_back({value, value.typeId() == QMetaType::QString
                                         ? value.toString().toUtf8()
                                         : QByteArray()});
        }
        rows.push_back(std::move(values));
    }

    // Starts only after all rows are converted. What it counts is opening the file, creating the
    // tables, the inserts, the commit and the close.
    QElapsedTimer clock;
    clock.start();
    {
        // The inner block destroys db before removeDatabase() is called below; Qt warns about a
        // connection removed while a QSqlDatabase still refers to it.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anchor"));
        db.setDatabaseName(path);
        db.open();
        // The driver's handle is a QVariant holding a sqlite3 pointer, so data() points to that
        // pointer and is dereferenced once. The engine belongs to db and is valid only while db is
        // open.
        sqlite3 *engine = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        sqlite3_exec(engine, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(engine, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
        Schema::ensure(db);
        QStringList names;
        QStringList marks;
        for (const AccessColumn &column : table.columns) {
            names << QLatin1Char('"') + column.name + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        // One quoted name and one mark per column, in the same order, so mark n takes cell n - 1
        // of a row. The three-argument arg() replaces all places in one pass and does not look for
        // markers in the text it has inserted.
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8();
        sqlite3_exec(engine, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(engine, sql.constData(), -1, &insert, nullptr);
        for (const std::vector<Value> &row : rows) {
            // Every position is bound for every row, nulls included: sqlite3_reset() keeps the old
            // bindings, so a skipped null would repeat the previous row's value. SQLITE_STATIC
            // makes SQLite read the bytes in place, which requires rows to stay unchanged until
            // the statement is finalized.
            for (size_t c = 0; c < row.size(); ++c) {
                // SQLite numbers parameters from 1, the cells count from 0.
                const int position = static_cast<int>(c) + 1;
                const QVariant &value = row[c].value;
                if (value.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(insert, position, value.toLongLong());
                else if (value.typeId() == QMetaType::Double)
                    sqlite3_bind_double(insert, position, value.toDouble());
                else if (value.typeId() == QMetaType::QString)
                    sqlite3_bind_text(insert, position, row[c].utf8.constData(),
                                      static_cast<int>(row[c].utf8.size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert, position);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        // Finalized before db.close(), because an outstanding statement keeps SQLite from closing
        // the connection.
        sqlite3_finalize(insert);
        sqlite3_exec(engine, "COMMIT", nullptr, nullptr, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("anchor"));
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Times one import and then its anchor, and prints the ratio: 900 ms against 300 ms shows as 3.0x.
// A failed import prints its error and returns false without running the anchor.
bool measure(const QString &name, const AccessTables::Table &table)
{
    // Both databases are written here, under different names. The directory is new for each call
    // and is deleted with its contents on return, so no run finds the file of another.
    QTemporaryDir dir;
    // Built before the clock starts, so that copying the filled table is not counted as import
    // time.
    AccessTables archive = archiveWith(table);
    QElapsedTimer clock;
    clock.start();
    const AccessImport::Result result =
        AccessImport::run(archive, dir.filePath(QStringLiteral("prova97_2.sqlite")));
    const double imported = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(result.error));
        return false;
    }
    const double anchor = sqliteInsert(table, dir.filePath(QStringLiteral("anchor.sqlite")));
    std::printf("%s: %.0f ms (sqlite insert %.0f ms, %.1fx)\n", qPrintable(name), imported, anchor,
                imported / anchor);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt needs the application object to find and load its SQL driver plugins, so it must exist
    // before the first measure.
    QCoreApplication app(argc, argv);
    bool ok = measure(QStringLiteral("import 100k clients"), clients(Clients));
    // measure() stands to the left of &&, so a failed import does not keep the later ones from
    // running; ok still remembers the failure for the exit code.
    ok = measure(QStringLiteral("import 150k patients"), patients(Patients)) && ok;
    ok = measure(QStringLiteral("import 100k invoices"), invoices(InvoiceRows)) && ok;
    return ok ? 0 : 1;
}
