#include "core/safety/DatabaseCopy.h"

#include "core/Files.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/ServerSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>

#include <unistd.h>

namespace DatabaseCopy {

namespace {

// Rows written by one INSERT: a round trip to the server per row would make a large copy slow.
constexpr int RowsPerStatement = 200;

bool isAddress(const QString &side)
{
    return side.startsWith(QLatin1String("postgresql:")) ||
           side.startsWith(QLatin1String("postgres:"));
}

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    return text.trimmed();
}

// One side of the copy: an open connection, removed when the side goes.
class Side
{
public:
    explicit Side(const QString &role) : m_name(QStringLiteral("zampalog-copia-") + role) {}
    ~Side()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid()) {
                if (m_inTransaction)
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    bool server = false;
    QString shown; // the file's path or the server's address, without password
    QString file;

    [[nodiscard]] QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QSqlDatabase add(const QString &driver) { return QSqlDatabase::addDatabase(driver, m_name); }
    void setTemporary(const QString &path) { m_temporary = path; }
    [[nodiscard]] QString temporary() const { return m_temporary; }
    void keepTemporary() { m_temporary.clear(); }

    bool exec(const QString &sql, QString *error)
    {
        QSqlQuery query(db());
        if (query.exec(sql))
            return true;
        *error = errorText(query.lastError());
        return false;
    }
    bool begin(const QString &sql, QString *error)
    {
        m_inTransaction = exec(sql, error);
        return m_inTransaction;
    }
    bool commit(QString *error)
    {
        m_inTransaction = false;
        return exec(QStringLiteral("COMMIT"), error);
    }

    // A name in the side's SQL.
    [[nodiscard]] QString name(const QString &declared) const
    {
        const QString kept = server ? ServerSchema::folded(declared) : declared;
        return QLatin1Char('"') + kept + QLatin1Char('"');
    }

private:
    QString m_name;
    QString m_temporary;
    bool m_inTransaction = false;
};

bool openServer(Side &side, const QString &address, QString *error)
{
    QString problem;
    const std::optional<Engine::Server> server = Engine::serverAt(address, &problem);
    if (!server) {
        *error = problem;
        return false;
    }
    side.server = true;
    side.shown = server->shown();
    QSqlDatabase db = side.add(QStringLiteral("QPSQL"));
    QSqlError failure;
    if (!Engine::openServer(db, *server, &failure)) {
        *error = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
        return false;
    }
    return true;
}

// The columns a table has on that side (names as the side keeps them, lower case compared).
QStringList columnsOf(Side &side, const QString &table, QString *error)
{
    QStringList found;
    QSqlQuery query(side.db());
    const bool ok =
        side.server
            ? query.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                        "table_schema = current_schema() AND table_name = '%1'")
                             .arg(ServerSchema::folded(table)))
            : query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    if (!ok) {
        *error = errorText(query.lastError());
        return found;
    }
    while (query.next())
        found << query.value(side.server ? 0 : 1).toString().toLower();
    return found;
}

std::optional<qint64> scalar(Side &side, const QString &sql, QString *error)
{
    QSqlQuery query(side.db());
    if (!query.exec(sql) || !query.next()) {
        *error = errorText(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// The last code a table's counter gave out (0 when none), which may be above the largest code
// still stored.
qint64 lastCode(Side &side, const Schema::Table &table, const QString &key)
{
    QString ignored;
    if (side.server) {
        QSqlQuery query(side.db());
        if (!query.exec(QStringLiteral("SELECT pg_get_serial_sequence('%1', '%2')")
                            .arg(ServerSchema::folded(table.name), key)) ||
            !query.next() || query.value(0).isNull())
            return 0;
        const QString sequence = query.value(0).toString();
        if (!query.exec(QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence)) ||
            !query.next())
            return 0;
        return query.value(0).toLongLong() - (query.value(1).toBool() ? 0 : 1);
    }
    QSqlQuery query(side.db());
    query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    query.addBindValue(table.name);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

bool setLastCode(Side &side, const Schema::Table &table, const QString &key, qint64 last,
                 QString *error)
{
    if (side.server) {
        const QString name = ServerSchema::folded(table.name);
        return side.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                        "GREATEST(%3, COALESCE(MAX(%2), 0), 1), GREATEST(%3, "
                                        "COALESCE(MAX(%2), 0)) > 0) FROM %1")
                             .arg(name, key)
                             .arg(last),
                         error);
    }
    if (!table.create.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive) || last <= 0)
        return true;
    QSqlQuery query(side.db());
    query.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
    query.addBindValue(last);
    query.addBindValue(table.name);
    if (!query.exec()) {
        *error = errorText(query.lastError());
        return false;
    }
    if (query.numRowsAffected() > 0)
        return true;
    query.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
    query.addBindValue(table.name);
    query.addBindValue(last);
    if (!query.exec()) {
        *error = errorText(query.lastError());
        return false;
    }
    return true;
}

QString insertStatement(const Side &to, const Schema::Table &table, const QStringList &columns,
                        int rows)
{
    QStringList names;
    for (const QString &column : columns)
        names << (column == QLatin1String("rowid") ? column : to.name(column));
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(to.name(table.name), names.join(QLatin1Char(',')),
             QStringList(rows, row).join(QLatin1Char(',')));
}

// Copies one table; the number of rows written, or -1 with `error`.
// A number the server reads as it is ("12.5", "-3", "1e3").
bool plainNumber(const QString &text)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return plain.match(text).hasMatch();
}

// A text kept in a numeric column, as the server must be given it: a number written the
// Italian way ("12,50", "1.234,50") as a number, a blank text as no value, a number the server
// reads as it is; nullopt for any other text, which cannot be copied.
std::optional<QVariant> numberFromText(const QString &stored, bool integer)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return QVariant();
    if (plainNumber(text))
        return QVariant(text);
    static const QRegularExpression italian(
        QStringLiteral(R"(^[+-]?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?$)"));
    if (!italian.match(text).hasMatch())
        return std::nullopt;
    QString written = text;
    written.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (integer) {
        if (value != std::trunc(value) || std::abs(value) > 9.0e15)
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(value));
    }
    return QVariant(value);
}

// Set when a value of the source cannot be copied: the failure is then said in full in
// *error, without the database's words.
constexpr qint64 ValueRefused = -2;

// The server refuses a text in a numeric column, which a file keeps (as data imported from
// Access may hold): such texts are read as numbers where they are, and named otherwise.
enum class NumericColumn { No, Real, Integer };

// What each copied column is declared as.
QList<NumericColumn> numericColumns(const Schema::Table &table, const QStringList &columns)
{
    QList<NumericColumn> found;
    for (const QString &column : columns) {
        const auto declared =
            std::find_if(table.columns.cbegin(), table.columns.cend(),
                         [&column](const Schema::Column &c) { return c.name == column; });
        const QString type = declared == table.columns.cend() ? QString() : declared->definition;
        if (type.startsWith(QLatin1String("INTEGER"), Qt::CaseInsensitive))
            found << NumericColumn::Integer;
        else if (type.startsWith(QLatin1String("REAL"), Qt::CaseInsensitive))
            found << NumericColumn::Real;
        else
            found << NumericColumn::No;
    }
    return found;
}

QString notANumber(const QString &table, const QString &row, const QString &column,
                   const QString &text)
{
    return QStringLiteral("nella tabella %1, %2 ha nella colonna %3 il testo \"%4\", che non è un "
                          "numero: correggerlo nel database di origine, poi ripetere la copia")
        .arg(table, row, column, text.left(40));
}

// The columns copied, in the layout's order: those the source has (`present`), after the
// storing order ("rowid") of a table without a code of its own (the invoice browser's order).
QStringList copiedColumns(const Schema::Table &table, const QStringList &present)
{
    QStringList columns;
    if (ServerSchema::hasRowid(table))
        columns << QStringLiteral("rowid");
    for (const Schema::Column &column : table.columns)
        if (present.contains(column.name.toLower()))
            columns << column.name;
    return columns;
}

// Reads the source's rows in their storing order (on a server, by the code or the hidden
// rowid); false with the failure in `error`.
bool readSource(Side &from, const Schema::Table &table, const QStringList &columns, QSqlQuery &read,
                QString *error)
{
    QStringList selected;
    for (const QString &column : columns)
        selected << (column == QLatin1String("rowid") ? column : from.name(column));
    const bool ordered = ServerSchema::hasRowid(table);
    const QString order = from.server ? (ordered ? QStringLiteral("rowid")
                                                 : from.name(ServerSchema::keyColumn(table)))
                                      : QStringLiteral("rowid");
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(selected.join(QLatin1Char(',')), from.name(table.name), order))) {
        *error = errorText(read.lastError());
        return false;
    }
    return true;
}

// The rows read, written a statement of RowsPerStatement rows at a time, the rest in one
// statement of its own. A number kept as text in the file goes to a server's numeric column as
// a number, or stops the copy naming the row.
class RowWriter
{
public:
    RowWriter(Side &to, const Schema::Table &table, const QStringList &columns, QString *error)
        : m_to(to), m_table(table), m_columns(columns), m_error(error), m_full(to.db()),
          m_numeric(numericColumns(table, columns)),
          m_keyAt(ServerSchema::hasRowid(table) ? -1
                                                : columns.indexOf(ServerSchema::keyColumn(table))),
          m_perStatement(std::any_of(table.columns.cbegin(), table.columns.cend(),
                                     [](const Schema::Column &column) {
                                         return column.definition.startsWith(QLatin1String("BLOB"),
                                                                             Qt::CaseInsensitive);
                                     })
                             ? 1
                             : RowsPerStatement)
    {
    }

    bool prepare();

    // Takes the current row of `read`; -1 on failure, ValueRefused for a text that is no number.
    qint64 add(const QSqlQuery &read);

    // Writes the rows left; the rows written, or -1.
    qint64 finish();

private:
    QString rowShown(const QSqlQuery &read) const;

    bool flush(QSqlQuery &query);

    Side &m_to;
    const Schema::Table &m_table;
    const QStringList &m_columns;
    QString *m_error;
    QSqlQuery m_full;
    const QList<NumericColumn> m_numeric;
    const qsizetype m_keyAt;
    // A table of files (50 MB each at most) goes a row at a time, never hundreds in memory.
    const int m_perStatement;
    QVariantList m_pending;
    qint64 m_written = 0;
    int m_rows = 0;
};

bool RowWriter::prepare()
{
    if (m_full.prepare(insertStatement(m_to, m_table, m_columns, m_perStatement)))
        return true;
    *m_error = errorText(m_full.lastError());
    return false;
}

qint64 RowWriter::add(const QSqlQuery &read)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        QVariant value = read.value(i);
        if (m_to.server && m_numeric.at(i) != NumericColumn::No &&
            value.typeId() == QMetaType::QString) {
            const std::optional<QVariant> number =
                numberFromText(value.toString(), m_numeric.at(i) == NumericColumn::Integer);
            if (!number) {
                *m_error =
                    notANumber(m_table.name, rowShown(read), m_columns.at(i), value.toString());
                return ValueRefused;
            }
            value = *number;
        }
        m_pending << value;
    }
    ++m_written;
    if (++m_rows == m_perStatement) {
        if (!flush(m_full))
            return -1;
        m_rows = 0;
    }
    return m_written;
}

qint64 RowWriter::finish()
{
    if (m_rows > 0) {
        QSqlQuery rest(m_to.db());
        if (!rest.prepare(insertStatement(m_to, m_table, m_columns, m_rows))) {
            *m_error = errorText(rest.lastError());
            return -1;
        }
        if (!flush(rest))
            return -1;
    }
    return m_written;
}

QString RowWriter::rowShown(const QSqlQuery &read) const
{
    return m_keyAt >= 0 ? QStringLiteral("la riga con %1 = %2")
                              .arg(m_columns.at(m_keyAt), read.value(int(m_keyAt)).toString())
                        : QStringLiteral("la riga %1").arg(m_written + 1);
}

bool RowWriter::flush(QSqlQuery &query)
{
    for (const QVariant &value : std::as_const(m_pending))
        query.addBindValue(value);
    m_pending.clear();
    if (!query.exec()) {
        *m_error = errorText(query.lastError());
        return false;
    }
    return true;
}

qint64 copyTable(Side &from, Side &to, const Schema::Table &table, QString *error)
{
    const QStringList present = columnsOf(from, table.name, error);
    if (!error->isEmpty())
        return -1;
    if (present.isEmpty())
        return 0; // a table that an older program did not have
    const QStringList columns = copiedColumns(table, present);
    QSqlQuery read(from.db());
    if (!readSource(from, table, columns, read, error))
        return -1;
    RowWriter writer(to, table, columns, error);
    if (!writer.prepare())
        return -1;
    while (read.next()) {
        const qint64 added = writer.add(read);
        if (added < 0)
            return added;
    }
    if (read.lastError().isValid()) {
        *error = errorText(read.lastError());
        return -1;
    }
    const qint64 written = writer.finish();
    if (written < 0)
        return -1;
    if (ServerSchema::hasRowid(table) ||
        table.create.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)) {
        const QString key = ServerSchema::keyColumn(table);
        if (!key.isEmpty() && !setLastCode(to, table, to.server ? key : QStringLiteral("rowid"),
                                           lastCode(from, table, key), error))
            return -1;
    }
    return written;
}

// The login goes with the data, so that a new server's desks ask for the clinic's password
// rather than for a new choice. A target that already has one keeps it.
bool copyLogin(Side &from, Side &to, QString *error)
{
    if (columnsOf(from, QStringLiteral("Accesso"), error).isEmpty())
        return error->isEmpty(); // a database from before the login was kept in it
    QSqlQuery read(from.db());
    if (!read.exec(QStringLiteral("SELECT utente, hash FROM accesso WHERE riga = 1"))) {
        *error = errorText(read.lastError());
        return false;
    }
    if (!read.next())
        return true;
    QSqlQuery write(to.db());
    write.prepare(QStringLiteral("INSERT INTO accesso (riga, utente, hash) VALUES (1, ?, ?) ON "
                                 "CONFLICT (riga) DO NOTHING"));
    write.addBindValue(read.value(0));
    write.addBindValue(read.value(1));
    if (!write.exec()) {
        *error = errorText(write.lastError());
        return false;
    }
    return true;
}

Result failed(const QString &what, const QString &why)
{
    Result result;
    result.error = QStringLiteral("Copia non riuscita: %1. Il database di destinazione non è "
                                  "stato modificato.")
                       .arg(what);
    if (!why.isEmpty())
        result.error += QStringLiteral("\nMessaggio del database: ") + why;
    return result;
}

} // namespace

namespace {

// Opens the source, a file or a server, in one read transaction: the copy is the database as it
// was at one moment. The failure, or nothing.
std::optional<Result> openSource(Side &from, const QString &text)
{
    QString error;
    if (isAddress(text)) {
        if (!openServer(from, text, &error))
            return failed(QStringLiteral("impossibile aprire il database di origine"), error);
        if (!from.begin(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), &error))
            return failed(QStringLiteral("impossibile leggere il database di origine"), error);
        return std::nullopt;
    }
    from.file = QFileInfo(text).absoluteFilePath();
    from.shown = QDir::toNativeSeparators(from.file);
    if (!QFileInfo(from.file).isFile())
        return failed(QStringLiteral("il file %1 non esiste").arg(from.shown), QString());
    QSqlDatabase db = from.add(QStringLiteral("QSQLITE"));
    db.setDatabaseName(from.file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return failed(QStringLiteral("impossibile aprire il file %1").arg(from.shown),
                      errorText(db.lastError()));
    if (!from.begin(QStringLiteral("BEGIN"), &error) ||
        !from.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), &error))
        return failed(QStringLiteral("il file %1 non si legge%2")
                          .arg(from.shown, Files::isFull(from.file)
                                               ? QStringLiteral(": ") + Files::fullText(from.file)
                                               : QString()),
                      error);
    // Tables of a later revision would not reach the copy (a server's are refused when opened).
    Schema::Stored stored;
    QSqlError unread;
    if (!Schema::readRevision(db, stored, unread))
        return failed(QStringLiteral("il file %1 non si legge").arg(from.shown), errorText(unread));
    if (const QString newer = Schema::newerVersion(stored); !newer.isEmpty())
        return failed(QStringLiteral("%1: va copiato con quella versione di Zampalog, o una "
                                     "successiva")
                          .arg(Schema::newerReason(newer)),
                      QString());
    return std::nullopt;
}

// Opens the target, an empty server database or a new file (written under a temporary name
// until the end), with its tables, in one write transaction. The failure, or nothing.
std::optional<Result> openTarget(Side &to, const QString &text)
{
    QString error;
    if (isAddress(text)) {
        if (!openServer(to, text, &error))
            return failed(QStringLiteral("impossibile aprire il database di destinazione"), error);
        for (const Schema::Table &table : Schema::declaredTables()) {
            const std::optional<qint64> rows = scalar(
                to, QStringLiteral("SELECT COUNT(*) FROM %1").arg(to.name(table.name)), &error);
            if (!rows)
                return failed(QStringLiteral("il database di destinazione non si legge"), error);
            if (*rows > 0)
                return failed(QStringLiteral("il database di destinazione %1 non è vuoto (la "
                                             "tabella %2 ha già %3 righe): la copia va fatta in "
                                             "un database nuovo")
                                  .arg(to.shown, table.name)
                                  .arg(*rows),
                              QString());
        }
        if (!to.begin(QStringLiteral("BEGIN"), &error))
            return failed(QStringLiteral("impossibile scrivere nel database di destinazione"),
                          error);
        return std::nullopt;
    }
    to.file = QFileInfo(text).absoluteFilePath();
    to.shown = QDir::toNativeSeparators(to.file);
    if (QFileInfo::exists(to.file))
        return failed(QStringLiteral("il file %1 esiste già: la copia va fatta in un file nuovo")
                          .arg(to.shown),
                      QString());
    const QString temporary = Files::partBeside(to.file);
    QFile::remove(temporary);
    if (!Files::createPrivate(temporary))
        return failed(QStringLiteral("impossibile creare il file %1").arg(to.shown), QString());
    to.setTemporary(temporary);
    QSqlDatabase db = to.add(QStringLiteral("QSQLITE"));
    db.setDatabaseName(temporary);
    if (!db.open())
        return failed(QStringLiteral("impossibile creare il file %1").arg(to.shown),
                      errorText(db.lastError()));
    const Schema::Outcome schema = Schema::upgrade(db);
    if (!schema.ok)
        return failed(QStringLiteral("impossibile creare le tabelle nel file %1").arg(to.shown),
                      errorText(schema.error));
    if (!to.begin(QStringLiteral("BEGIN IMMEDIATE"), &error))
        return failed(QStringLiteral("impossibile scrivere il file %1").arg(to.shown), error);
    return std::nullopt;
}

// Copies every declared table and counts it again on both sides before anything is kept; the
// counts go into `result`. The failure, or nothing.
std::optional<Result> copyTables(Side &from, Side &to, Result &result)
{
    QString error;
    for (const Schema::Table &table : Schema::declaredTables()) {
        const qint64 written = copyTable(from, to, table, &error);
        if (written == ValueRefused)
            return failed(error, QString());
        if (written < 0)
            return failed(QStringLiteral("la tabella %1 non si copia").arg(table.name), error);
        const bool present = !columnsOf(from, table.name, &error).isEmpty();
        const std::optional<qint64> source =
            present
                ? scalar(from, QStringLiteral("SELECT COUNT(*) FROM %1").arg(from.name(table.name)),
                         &error)
                : std::optional<qint64>(0);
        const std::optional<qint64> copied =
            scalar(to, QStringLiteral("SELECT COUNT(*) FROM %1").arg(to.name(table.name)), &error);
        if (!source || !copied)
            return failed(
                QStringLiteral("impossibile contare le righe della tabella %1").arg(table.name),
                error);
        if (*source != written || *copied != written)
            return failed(QStringLiteral("la tabella %1 ha %2 righe nell'origine e %3 nella copia")
                              .arg(table.name)
                              .arg(*source)
                              .arg(*copied),
                          QString());
        result.counts << QStringLiteral("%1: %2 righe").arg(table.name).arg(written);
    }
    if (!copyLogin(from, to, &error))
        return failed(QStringLiteral("l'accesso (nome utente e password) non si copia"), error);
    return std::nullopt;
}

// Commits the copy; a file then takes its name, a server learns the new rows' figures. The
// failure, or nothing.
std::optional<Result> keep(Side &to)
{
    QString error;
    if (!to.commit(&error))
        return failed(QStringLiteral("impossibile completare la scrittura"), error);
    if (to.server) {
        // The server learns the new rows' figures now rather than at its next round: its first
        // lists and searches are planned on them and count through the indexes alone. The copy
        // is complete without it, so a failure here changes nothing.
        QString ignored;
        to.exec(QStringLiteral("VACUUM ANALYZE"), &ignored);
        return std::nullopt;
    }
    to.db().close();
    if (!Files::putInPlace(to.temporary(), to.file, Files::Existing::Keep))
        return failed(QStringLiteral("impossibile dare il nome %1 alla copia").arg(to.shown),
                      QString());
    to.keepTemporary();
    return std::nullopt;
}

} // namespace

Result copy(const QString &fromText, const QString &toText)
{
    Side from(QStringLiteral("da"));
    Side to(QStringLiteral("a"));
    Result result;
    if (std::optional<Result> failure = openSource(from, fromText))
        return *failure;
    if (std::optional<Result> failure = openTarget(to, toText))
        return *failure;
    if (std::optional<Result> failure = copyTables(from, to, result))
        return *failure;
    if (std::optional<Result> failure = keep(to))
        return *failure;
    result.ok = true;
    return result;
}

} // namespace DatabaseCopy
