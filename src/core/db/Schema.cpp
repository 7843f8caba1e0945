#include "core/db/Schema.h"

#include "core/db/Failures.h"
#include "core/db/ServerSchema.h"
#include "core/db/Sqlite.h"

#include <QDir>
#include <QHash>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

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
        regime_fiscale TEXT COLLATE NOCASE,
        imposta_bollo REAL,
        bollo_addebitato INTEGER,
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
    // Credit notes: their own yearly numbering, each linked to the invoice it credits, with the
    // credited fees and the amounts worked out at the invoice's own rate and regime.
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS NoteDiCredito (
        anno_riferimento INTEGER NOT NULL,
        numero_nota INTEGER NOT NULL,
        data_nota TEXT COLLATE NOCASE,
        anno_fattura INTEGER NOT NULL,
        numero_fattura INTEGER NOT NULL,
        data_fattura TEXT COLLATE NOCASE,
        Codice_cliente TEXT COLLATE NOCASE,
        Importo_visita REAL,
        Importo_vaccini REAL,
        Importo_chirurgia REAL,
        Importo_prest_mediche REAL,
        esami_di_laboratorio REAL,
        importo_terapia REAL,
        totale_imponibile REAL,
        iva_20 REAL,
        enpav_2 REAL,
        ritenuta_acconto REAL,
        Totale_fattura REAL,
        totale_complessivo REAL,
        aliquota_iva INTEGER,
        regime_fiscale TEXT COLLATE NOCASE,
        imposta_bollo REAL,
        bollo_addebitato INTEGER,
        causale TEXT COLLATE NOCASE,
        UNIQUE (anno_riferimento, numero_nota)))"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS NoteDiCredito_fattura ON NoteDiCredito(anno_fattura, "
        "numero_fattura)"),
    // Where a client's electronic invoices go: its recipient code or its PEC address.
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS DestinatariFatturaElettronica (
        Codice_cliente INTEGER PRIMARY KEY,
        codice_destinatario TEXT COLLATE NOCASE,
        pec_destinatario TEXT COLLATE NOCASE))"),
    // Recalls that bring an animal back (a vaccination, a follow-up): data_scadenza is the due
    // day as every date is kept ("dd/mm/yy"), giorno_scadenza the same day as yyyymmdd, which
    // orders the rows and selects a period.
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS Richiami (
        Codice_richiamo INTEGER PRIMARY KEY AUTOINCREMENT,
        Codice_paziente INTEGER,
        Codice_cliente INTEGER,
        tipo_richiamo TEXT COLLATE NOCASE,
        descrizione TEXT COLLATE NOCASE,
        data_scadenza TEXT COLLATE NOCASE,
        giorno_scadenza INTEGER,
        stato_richiamo TEXT COLLATE NOCASE,
        numero_avvisi INTEGER DEFAULT 0,
        data_ultimo_avviso TEXT COLLATE NOCASE,
        canale_ultimo_avviso TEXT COLLATE NOCASE,
        nota TEXT COLLATE NOCASE))"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Richiami_giorno_scadenza ON Richiami(giorno_scadenza)"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Richiami_Codice_paziente ON Richiami(Codice_paziente)"),
    // The Sistema Tessera Sanitaria: the invoices whose client opposed the transmission, and
    // the life of each record sent (operation, file, protocollo, outcome).
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS OpposizioniSistemaTS (
        anno_riferimento INTEGER NOT NULL,
        numerofattura INTEGER NOT NULL,
        UNIQUE (anno_riferimento, numerofattura)))"),
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS InviiSistemaTS (
        codice INTEGER PRIMARY KEY AUTOINCREMENT,
        anno_spesa INTEGER,
        anno_riferimento INTEGER,
        numerofattura INTEGER,
        operazione TEXT COLLATE NOCASE,
        documento TEXT COLLATE NOCASE,
        file TEXT COLLATE NOCASE,
        preparato_il TEXT COLLATE NOCASE,
        protocollo TEXT COLLATE NOCASE,
        inviato_il TEXT COLLATE NOCASE,
        stato TEXT COLLATE NOCASE,
        esito TEXT COLLATE NOCASE))"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS InviiSistemaTS_anno_spesa ON InviiSistemaTS(anno_spesa)"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS InviiSistemaTS_protocollo ON InviiSistemaTS(protocollo)"),
    // Every electronic-invoice file written, by its progressive: one sequence for every desk.
    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS FattureElettroniche (
        progressivo INTEGER PRIMARY KEY,
        anno_riferimento INTEGER,
        numerofattura INTEGER,
        nome_file TEXT COLLATE NOCASE))"),
};

// The totals of the invoice list, kept current by triggers in the transaction of every change to
// Fatture, so that the list need not add up every invoice when it opens. A row per state
// ("Attiva", "Annullata"): the sum of totale_complessivo by Neumaier's compensated addition (the
// sum and what its additions rounded away, as AmountTotal adds), and whether the total must be
// added up again from the invoices (a total stored as text, or a table made for a file that
// already had invoices). The table is the program's own: no copy or export carries it.
const QString KeptTotalsTable = QStringLiteral("TotaliFatture");

// The statement that adds an amount (an SQL expression) to the kept total of a state.
QString addedToKeptTotal(const QString &state, const QString &stored, bool subtract)
{
    const QString amount =
        QStringLiteral("(%1CASE typeof(%2) WHEN 'real' THEN %2 WHEN 'integer' THEN %2 ELSE 0.0 "
                       "END)")
            .arg(subtract ? QStringLiteral("-") : QString(), stored);
    return QStringLiteral("UPDATE TotaliFatture SET somma = somma + %1, compensazione = "
                          "compensazione + CASE WHEN abs(somma) >= abs(%1) THEN (somma - (somma + "
                          "%1)) + %1 ELSE (%1 - (somma + %1)) + somma END, da_rifare = da_rifare "
                          "OR typeof(%2) NOT IN ('real', 'integer', 'null') WHERE stato_fattura = "
                          "%3 COLLATE BINARY;")
        .arg(amount, stored, state);
}

// Name and statement of the kept totals' table and triggers, in the order they are made.
QList<std::pair<QString, QString>> keptTotalsStatements()
{
    return {
        {KeptTotalsTable, QStringLiteral("CREATE TABLE IF NOT EXISTS TotaliFatture (stato_fattura "
                                         "TEXT PRIMARY KEY, somma REAL NOT NULL, compensazione "
                                         "REAL NOT NULL, da_rifare INTEGER NOT NULL)")},
        {KeptTotalsTable,
         QStringLiteral("INSERT OR IGNORE INTO TotaliFatture SELECT stato, 0.0, 0.0, EXISTS "
                        "(SELECT 1 FROM Fatture) FROM (SELECT 'Attiva' AS stato UNION ALL SELECT "
                        "'Annullata')")},
        {QStringLiteral("TotaliFatture_inserita"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS TotaliFatture_inserita AFTER INSERT ON "
                        "Fatture BEGIN %1 END")
             .arg(addedToKeptTotal(QStringLiteral("NEW.stato_fattura"),
                                   QStringLiteral("NEW.totale_complessivo"), false))},
        {QStringLiteral("TotaliFatture_tolta"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS TotaliFatture_tolta AFTER DELETE ON Fatture "
                        "BEGIN %1 END")
             .arg(addedToKeptTotal(QStringLiteral("OLD.stato_fattura"),
                                   QStringLiteral("OLD.totale_complessivo"), true))},
        {QStringLiteral("TotaliFatture_cambiata"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS TotaliFatture_cambiata AFTER UPDATE OF "
                        "totale_complessivo, stato_fattura ON Fatture WHEN "
                        "OLD.totale_complessivo IS NOT NEW.totale_complessivo OR "
                        "OLD.stato_fattura IS NOT NEW.stato_fattura COLLATE BINARY BEGIN %1 %2 END")
             .arg(addedToKeptTotal(QStringLiteral("OLD.stato_fattura"),
                                   QStringLiteral("OLD.totale_complessivo"), true),
                  addedToKeptTotal(QStringLiteral("NEW.stato_fattura"),
                                   QStringLiteral("NEW.totale_complessivo"), false))},
    };
}

// The login: the one user name and the Argon2id hash of its password, so that the login goes
// with the data (every desk of a server shares it, and removing a settings file resets nothing).
// A single row, numbered 1. The program's own table: no copy or export carries it.
const QString AccessTable = QStringLiteral("Accesso");

using Schema::Column;
using Schema::Table;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The declared tables with their columns, read back from an empty database in memory made from
// the declared statements, so that the layout is written down once, as SQL.
const QList<Table> &readDeclaredTables()
{
    static const QList<Table> tables = [] {
        QList<Table> result;
        sqlite3 *raw = nullptr;
        const int opened =
            sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const Sqlite::Engine memory(raw);
        if (opened != SQLITE_OK)
            return result;
        static const QRegularExpression tableName(
            QStringLiteral(R"(^\s*CREATE\s+TABLE\s+IF\s+NOT\s+EXISTS\s+"?([^\s"(]+))"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : statements) {
            QString error;
            if (!Sqlite::execute(raw, statement.toUtf8().constData(), &error))
                qFatal("Invalid table layout: %s", qPrintable(error));
            const QRegularExpressionMatch match = tableName.match(statement);
            if (match.hasMatch())
                result.append({match.captured(1), statement, {}});
        }
        for (Table &table : result) {
            const QByteArray pragma = "PRAGMA table_info(" + quoted(table.name).toUtf8() + ")";
            const Sqlite::Statement statement = Sqlite::prepare(raw, pragma);
            sqlite3_stmt *info = statement.get();
            while (info && sqlite3_step(info) == SQLITE_ROW) {
                const auto text = [info](int i) {
                    return QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(info, i)));
                };
                Column column;
                column.name = text(1);
                const QString type = text(2);
                const bool notNull = sqlite3_column_int(info, 3) != 0;
                const bool hasDefault = sqlite3_column_type(info, 4) != SQLITE_NULL;
                const bool primaryKey = sqlite3_column_int(info, 5) != 0;
                const char *collation = nullptr;
                sqlite3_table_column_metadata(raw, "main", table.name.toUtf8().constData(),
                                              column.name.toUtf8().constData(), nullptr, &collation,
                                              nullptr, nullptr, nullptr);
                column.definition = type;
                if (notNull)
                    column.definition += QStringLiteral(" NOT NULL");
                if (hasDefault)
                    column.definition += QStringLiteral(" DEFAULT ") + text(4);
                if (collation && qstrcmp(collation, "BINARY") != 0)
                    column.definition += QStringLiteral(" COLLATE ") + QString::fromUtf8(collation);
                column.addable = !primaryKey && (!notNull || hasDefault);
                table.columns.append(column);
            }
        }
        return result;
    }();
    return tables;
}

// Compares the file's tables with the declared ones. Only reads.
bool makePlan(QSqlDatabase &db, Schema::Plan &plan, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = query.lastError();
        return false;
    }
    plan.version = query.value(0).toInt();
    query.finish();

    QStringList existing;
    if (!query.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index', "
                           "'trigger')"))) {
        error = query.lastError();
        return false;
    }
    while (query.next())
        existing << query.value(0).toString().toLower();
    query.finish();

    for (const Table &table : readDeclaredTables()) {
        if (!existing.contains(table.name.toLower())) {
            plan.statements << table.create;
            continue;
        }
        QStringList present;
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)))) {
            error = query.lastError();
            return false;
        }
        while (query.next())
            present << query.value(1).toString().toLower();
        query.finish();
        for (const Column &column : table.columns) {
            if (present.contains(column.name.toLower()))
                continue;
            if (!column.addable) {
                plan.problem = QStringLiteral("alla tabella %1 manca la colonna %2, che non si può "
                                              "aggiungere a una tabella esistente")
                                   .arg(table.name, column.name);
                return true;
            }
            plan.statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(quoted(table.name), quoted(column.name), column.definition);
        }
    }
    static const QRegularExpression indexName(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+IF\s+NOT\s+EXISTS\s+"?([^\s"(]+))"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = indexName.match(statement);
        if (match.hasMatch() && !existing.contains(match.captured(1).toLower()))
            plan.statements << statement;
    }
    for (const auto &[name, statement] : keptTotalsStatements())
        if (!existing.contains(name.toLower()))
            plan.statements << statement;
    if (!existing.contains(AccessTable.toLower()))
        plan.statements << QStringLiteral("CREATE TABLE IF NOT EXISTS Accesso (riga INTEGER "
                                          "PRIMARY KEY CHECK (riga = 1), utente TEXT NOT NULL, "
                                          "hash TEXT NOT NULL)");
    return true;
}

// An older file's invoices may lack the rule that a number is used once a year (the table
// was made before it). It is added when the rows allow it; otherwise the numbers used twice
// are said once per run and file.
const char *const InvoiceNumberIndex = "Fatture_anno_numero";

bool hasUniqueNumbers(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM pragma_index_list('Fatture') AS i WHERE "
                                   "i.\"unique\" AND (SELECT group_concat(name, ',') FROM "
                                   "(SELECT name FROM pragma_index_info(i.name) ORDER BY seqno)) "
                                   "IN ('anno_riferimento,numerofattura', "
                                   "'numerofattura,anno_riferimento')")) ||
        !query.next()) {
        error = query.lastError();
        return false;
    }
    return query.value(0).toInt() > 0;
}

// The numbers used more than once, "12/2025 (2 volte)", at most 20 of them.
QStringList repeatedNumbers(QSqlDatabase &db, QSqlError &error)
{
    QStringList found;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT numerofattura, anno_riferimento, count(*) FROM Fatture WHERE numerofattura IS "
            "NOT NULL AND anno_riferimento IS NOT NULL GROUP BY anno_riferimento, numerofattura "
            "HAVING count(*) > 1 ORDER BY anno_riferimento, numerofattura LIMIT 20"))) {
        error = query.lastError();
        return found;
    }
    while (query.next())
        found << QStringLiteral("%1/%2 (%3 volte)")
                     .arg(query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toString());
    return found;
}

QHash<QString, bool> &repeatsSaid()
{
    static QHash<QString, bool> said;
    return said;
}

bool planWithNumbers(QSqlDatabase &db, Schema::Plan &plan, QSqlError &error)
{
    if (!makePlan(db, plan, error))
        return false;
    const QList<Schema::Table> &tables = readDeclaredTables();
    const bool created = std::any_of(tables.cbegin(), tables.cend(), [&plan](const auto &table) {
        return table.name == QLatin1String("Fatture") && plan.statements.contains(table.create);
    });
    // A table made now has the rule in its CREATE statement.
    if (!plan.problem.isEmpty() || created)
        return true;
    const bool unique = hasUniqueNumbers(db, error);
    if (error.isValid())
        return false;
    // Numbers already said to be repeated are not looked for again in this run.
    if (unique || repeatsSaid().value(db.databaseName()))
        return true;
    const QStringList repeated = repeatedNumbers(db, error);
    if (error.isValid())
        return false;
    if (repeated.isEmpty()) {
        plan.statements << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON "
                                          "Fatture(anno_riferimento, numerofattura)")
                               .arg(QLatin1String(InvoiceNumberIndex));
    } else {
        repeatsSaid().insert(db.databaseName(), true);
        Failures::report(QSqlError(
            QString(),
            QStringLiteral("Nel database %1 alcuni numeri di fattura sono usati più di una volta "
                           "nello stesso anno: %2. Finché ci sono, il programma non può impedire "
                           "che un altro programma scriva un numero doppio. Correggere i numeri "
                           "ripetuti (Scorri Fatture), poi riaprire il programma.")
                .arg(QDir::toNativeSeparators(db.databaseName()),
                     repeated.join(QStringLiteral(", "))),
            QSqlError::StatementError));
    }
    return true;
}

} // namespace

namespace Schema {

Outcome upgradeWith(QSqlDatabase &db, const Upgrade &upgrade)
{
    Outcome outcome;
    Plan plan;
    if (!upgrade.plan(db, plan, outcome.error))
        return outcome;
    if (!plan.problem.isEmpty()) {
        outcome.problem = plan.problem;
        return outcome;
    }
    if (!plan.needed()) {
        outcome.ok = true;
        return outcome;
    }

    QSqlQuery query(db);
    if (!query.exec(upgrade.begin)) {
        outcome.error = query.lastError();
        return outcome;
    }
    const auto fail = [&db, &query, &outcome] {
        outcome.error = query.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return outcome;
    };
    if (!upgrade.lock.isEmpty() && !query.exec(upgrade.lock))
        return fail();
    // Another program may have upgraded the database meanwhile: plan again under the lock.
    plan = Plan();
    if (!upgrade.plan(db, plan, outcome.error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return outcome;
    }
    if (!plan.problem.isEmpty()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        outcome.problem = plan.problem;
        return outcome;
    }
    QStringList statements = plan.statements;
    statements << upgrade.writeVersion(std::max(plan.version, Version));
    for (const QString &statement : std::as_const(statements)) {
        if (!query.exec(statement))
            return fail();
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return fail();
    outcome.ok = true;
    return outcome;
}

Outcome upgrade(QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return ServerSchema::upgrade(db);
    // BEGIN IMMEDIATE takes the file's write lock at once.
    return upgradeWith(
        db, {planWithNumbers, QStringLiteral("BEGIN IMMEDIATE"), QString(), [](int version) {
                 return QStringList{QStringLiteral("PRAGMA user_version = %1").arg(version)};
             }});
}

bool ensure(QSqlDatabase &db)
{
    return upgrade(db).ok;
}

const QList<Table> &declaredTables()
{
    return readDeclaredTables();
}

QStringList indexStatements()
{
    static const QRegularExpression index(QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString &statement : statements)
        if (index.match(statement).hasMatch())
            found << statement;
    return found;
}

QStringList tableNames()
{
    QStringList names;
    for (const Table &table : readDeclaredTables())
        names << table.name;
    return names;
}

} // namespace Schema
