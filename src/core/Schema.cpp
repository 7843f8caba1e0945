/*
 * Brings a SQLite file to the table layout this program expects. ensure() compares the file's
 * user_version with Version and, when it is lower, runs the CREATE statements, adds the columns
 * older tables lack and stamps the new version, all in one transaction. A new file and an old one
 * take the same path, because the statements skip what already exists. For that reason a column
 * added to an existing table needs an entry in addedColumns besides its place in the CREATE
 * statement, and a higher Version so that files already stamped are visited again.
 */
#include "core/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Text columns compare without regard to case, also for the plain sqlite3 shell.
const QStringList statements = {
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Anagrafica (
        Codice_cliente INTEGER PRIMARY KEY AUTOINCREMENT,
        tipo_persona TEXT COLLATE NOCASE,
        cognome TEXT COLLATE NOCASE,
        nome TEXT COLLATE NOCASE,
        citta TEXT COLLATE NOCASE,
        provincia TEXT COLLATE NOCASE,
        cap TEXT COLLATE NOCASE,
        indirizzo TEXT COLLATE NOCASE,
        nato_a TEXT COLLATE NOCASE,
        sesso TEXT COLLATE NOCASE,
        partita_iva TEXT COLLATE NOCASE,
        codice_fiscale TEXT COLLATE NOCASE,
        tel_abitazione TEXT COLLATE NOCASE,
        tel_secondario TEXT COLLATE NOCASE,
        tel_cellulare TEXT COLLATE NOCASE,
        e_mail TEXT COLLATE NOCASE,
        registrato_da TEXT COLLATE NOCASE,
        registrato_il TEXT COLLATE NOCASE))"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Anagrafica_cognome ON Anagrafica(cognome)"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Animali (
        Codice_paziente INTEGER PRIMARY KEY AUTOINCREMENT,
        Nome TEXT COLLATE NOCASE,
        Specie TEXT COLLATE NOCASE,
        Razza TEXT COLLATE NOCASE,
        Sesso TEXT COLLATE NOCASE,
        "Età" TEXT COLLATE NOCASE,
        Peso TEXT COLLATE NOCASE,
        Codice_cliente TEXT COLLATE NOCASE,
        Numero_tatuaggio TEXT COLLATE NOCASE,
        Numero_microchip TEXT COLLATE NOCASE,
        Data_inserimento TEXT COLLATE NOCASE))"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Animali_Nome ON Animali(Nome)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Animali_Codice_cliente ON Animali(Codice_cliente)"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Fatture (
        anno_riferimento INTEGER NOT NULL,
        numerofattura INTEGER NOT NULL,
        Importo_visita REAL,
        Importo_vaccini REAL,
        Importo_chirurgia REAL,
        Importo_prest_mediche REAL,
        esami_di_laboratorio REAL,
        importo_terapia REAL,
        data_fattura TEXT COLLATE NOCASE,
        totale_imponibile REAL,
        iva_20 REAL,
        enpav_2 REAL,
        ritenuta_acconto REAL,
        Totale_fattura REAL,
        totale_complessivo REAL,
        Codice_cliente TEXT COLLATE NOCASE,
        Tipo_Pagamento TEXT COLLATE NOCASE,
        stato_fattura TEXT COLLATE NOCASE,
        aliquota_iva INTEGER,
        UNIQUE (anno_riferimento, numerofattura)))"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Fatture_data_fattura ON Fatture(data_fattura)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Fatture_Codice_cliente ON Fatture(Codice_cliente)"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Numerazione (
        anno_riferimento INTEGER,
        numero_fattura INTEGER))"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS SchedaPaziente (
        Numeroscheda INTEGER PRIMARY KEY AUTOINCREMENT,
        Codice_cliente TEXT COLLATE NOCASE,
        NomePaziente TEXT COLLATE NOCASE,
        codice_paziente TEXT COLLATE NOCASE,
        nome_medico TEXT COLLATE NOCASE,
        data TEXT COLLATE NOCASE,
        Anamnesi_recente TEXT COLLATE NOCASE,
        Anamnesi_remota TEXT COLLATE NOCASE,
        temperatura TEXT COLLATE NOCASE,
        mucose TEXT COLLATE NOCASE,
        linfonodi TEXT COLLATE NOCASE,
        respiro TEXT COLLATE NOCASE,
        polso TEXT COLLATE NOCASE,
        Auscultazione TEXT COLLATE NOCASE,
        cute TEXT COLLATE NOCASE,
        Stato_di_idratazione TEXT COLLATE NOCASE,
        Muscolo_scheletrico TEXT COLLATE NOCASE,
        App_urogenitale TEXT COLLATE NOCASE,
        Palpazione_addome TEXT COLLATE NOCASE,
        Stato_del_sensorio TEXT COLLATE NOCASE,
        Piano_diagnostico TEXT COLLATE NOCASE,
        Terapia TEXT COLLATE NOCASE))"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS SchedaPaziente_NomePaziente ON SchedaPaziente(NomePaziente)"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Farmaci (
        Nome_farmaco TEXT COLLATE NOCASE,
        "quantità_venduta" TEXT COLLATE NOCASE,
        data_vendita TEXT COLLATE NOCASE,
        prezzo_di_vendita TEXT COLLATE NOCASE,
        Codice_cliente INTEGER))"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Agendanote (
        Codice_nota INTEGER PRIMARY KEY AUTOINCREMENT,
        Tipo_nota TEXT COLLATE NOCASE,
        data_nota TEXT COLLATE NOCASE,
        Testo_nota TEXT COLLATE NOCASE))"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS Agendanote_data_nota ON Agendanote(data_nota)"),
    // Where a client's electronic invoices go: its recipient code or its PEC address.
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS DestinatariFatturaElettronica (
        Codice_cliente INTEGER PRIMARY KEY,
        codice_destinatario TEXT COLLATE NOCASE,
        pec_destinatario TEXT COLLATE NOCASE))"),
};

// One column to add to a table that may predate it. The three texts are pasted into SQL as they
// stand, so they must be fixed words of the program and never user input.
struct AddedColumn
{
    const char *table;
    const char *column;
    // Has to be something SQLite accepts in ADD COLUMN: not PRIMARY KEY or UNIQUE, and NOT NULL
    // only with a default that is not null.
    const char *declaration;
};

// Columns that came after the first version: a file made before them gets them on opening.
const AddedColumn addedColumns[] = {
    {"Fatture", "aliquota_iva", "INTEGER"},
};

// Must run after the CREATE statements: for a table that does not exist table_info gives no rows,
// and the ALTER TABLE would then fail. It opens no transaction of its own; ensure() rolls back
// when it returns false.
bool addMissingColumns(QSqlDatabase &db)
{
    for (const AddedColumn &added : addedColumns) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(added.table))))
            return false;
        bool present = false;
        // Field 1 of table_info is the column's name. Case is ignored as SQLite itself does, since
        // adding a name that differs only in case would fail as a duplicate.
        while (info.next())
            present = present || info.value(1).toString().compare(QLatin1String(added.column),
                                                                  Qt::CaseInsensitive) == 0;
        // Ends the read of the table's description before the same query object alters that table.
        info.finish();
        // For an old file this runs ALTER TABLE Fatture ADD COLUMN aliquota_iva INTEGER, and the
        // rows already there read as NULL in it. A table just created has the column, so nothing
        // is run.
        if (!present && !info.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                       .arg(QLatin1String(added.table), QLatin1String(added.column),
                                            QLatin1String(added.declaration))))
            return false;
    }
    return true;
}

} // namespace

namespace Schema {

// Returns true when the file is at Version or above, or was brought to it. On false the changes
// are rolled back, so the next opening starts again from the old version.
bool ensure(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // A file that never had a version set reads as 0.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return false;
    // The usual case: nothing is written and no write lock is taken. A file with a higher version
    // is accepted as it is.
    if (query.value(0).toInt() >= Version)
        return true;
    // Closes the read of the version before the write transaction starts.
    query.finish();

    // IMMEDIATE asks for the write lock at once, so a file busy with another writer fails here,
    // before any table is touched. The version was read before the lock, so another program may
    // have created the tables meanwhile; the statements can be repeated without error.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            // A separate query object runs the rollback, and its own result is ignored: the
            // failure is reported either way.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!addMissingColumns(db)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The version is stamped inside the transaction, so it becomes visible together with the
    // tables. Stamped after the COMMIT, an interruption between the two would leave a complete
    // file marked as old; stamped before the changes and outside the transaction, an incomplete
    // file marked as current.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(Version)) ||
        !query.exec(QStringLiteral("COMMIT"))) {
        // Needed for a failed COMMIT too: when the file is busy SQLite leaves the transaction
        // open, and the connection would carry it into later work.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

} // namespace Schema
