/*
 * Runs a long list's statements directly on sqlite3 for the file, or through ServerSession for a
 * PostgreSQL server, and turns the results into ListBlock rows. ListLoader::of chooses the loader
 * from the connection, and both feed their rows through the shared addRow, so a block has the same
 * shape whichever engine filled it. A successful begin() opens a transaction, the reads that
 * follow share its picture of the table, and end() rolls it back. count() and readRows() only
 * return false and leave the reason to failure(), while eachRow() has its failure reported before
 * it returns.
 */
#include "core/db/ListLoaders.h"

#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/ServerSchema.h"
#include "core/db/ServerSession.h"
#include "core/db/Sqlite.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

QSqlError unavailable()
{
    // Made by hand because without an sqlite3 handle there is no engine message to read.
    return {QString(), QStringLiteral("Database non disponibile"), QSqlError::ConnectionError};
}

// Adds one row to the block: each cell through its column's text function when it has one,
// else as the engine's text, then the row's key, which the block's first and last key take.
template <typename Value, typename Text>
void addRow(ListBlock &block, const ListLoader::Texts &texts, int columns, int orderColumns,
            bool first, Value value, Text text)
{
    for (int i = 0; i < columns; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The list of functions may be shorter than the columns, and an entry may be empty: in
        // both cases the cell is stored as the engine's text.
        if (at < texts.size() && texts[at]) {
            const QByteArray cell = texts[at](value(i)).toUtf8();
            block.rows.addCell(cell.constData(), cell.size());
            continue;
        }
        int length = 0;
        const char *cell = text(i, &length);
        block.rows.addCell(cell, length);
    }
    block.rows.endRow();
    // The statement must select the shown columns first and the order values right after them:
    // with 3 columns and 2 order columns, the cells come from 0 to 2 and the key from 3 and 4.
    QVariantList key;
    for (int i = 0; i < orderColumns; ++i)
        key << value(columns + i);
    // The first row sets both keys, so a block of one row has them equal. A statement without rows
    // never gets here and leaves the keys as they were.
    if (first)
        block.firstKey = key;
    block.lastKey = std::move(key);
}

// The SQLite file: a read transaction holds the list's picture of the table, as long as the
// file has a write-ahead log (without one it would hold up every save).
class FileLoader final : public ListLoader
{
public:
    explicit FileLoader(const Connection &connection) : ListLoader(connection) {}

    bool begin() override;
    void end() override;
    QString name(const QString &column) const override;
    // The plain column is enough: SQLite compares and sorts it by the collation the table declares
    // for it.
    QString orderTerm(const QString &column) const override { return name(column); }
    QString condition(const QString &where) const override { return where; }
    bool count(const QString &sql, const Values &values, qsizetype *counted) override;
    bool readRows(const QString &sql, const Values &values, const Texts &texts, int columns,
                  int orderColumns, ListBlock &block) override;
    bool eachRow(const QString &sql, const Values &values, int columns,
                 const std::function<void(const QVariantList &)> &addRow) override;
    QSqlError failure() const override;

private:
    sqlite3 *handle() const;
    // The statement with each value bound to its named placeholder, when it has it; null when
    // it cannot be prepared or a value cannot be bound.
    Sqlite::Statement prepared(const QString &sql, const Values &values) const;
};

// The PostgreSQL server: a REPEATABLE READ transaction of the list's own session holds the
// list's picture of the table, whatever other desks save meanwhile, and holds up none of their
// saves. Each statement goes in one round trip (the driver's prepared statements take three).
class ServerLoader final : public ListLoader
{
public:
    explicit ServerLoader(const Connection &connection) : ListLoader(connection) {}

    bool begin() override;
    void end() override;
    QString name(const QString &column) const override;
    // A text column's NOCASE key, as the server's lists order it.
    QString orderTerm(const QString &column) const override;
    QString condition(const QString &where) const override;
    bool count(const QString &sql, const Values &values, qsizetype *counted) override;
    bool readRows(const QString &sql, const Values &values, const Texts &texts, int columns,
                  int orderColumns, ListBlock &block) override;
    bool eachRow(const QString &sql, const Values &values, int columns,
                 const std::function<void(const QVariantList &)> &addRow) override;
    QSqlError failure() const override { return DatabaseFile::explained(m_error); }

private:
    ServerSession::Answer run(const QString &sql, const Values &values, QSqlError *error) const;

    // The server's last failure.
    QSqlError m_error;
};

bool FileLoader::begin()
{
    sqlite3 *sqlite = handle();
    if (!sqlite) {
        m_failed = true;
        return false;
    }
    bool logged = false;
    {
        const Sqlite::Statement mode = Sqlite::prepare(sqlite, "PRAGMA journal_mode");
        logged = mode && sqlite3_step(mode.get()) == SQLITE_ROW &&
                 qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode.get(), 0)),
                          "wal") == 0;
    }
    // m_failed stays false here: a file without the log is no failure, and that is how the caller
    // tells this answer from the two others that return false.
    if (!logged)
        return false;
    // A plain BEGIN is deferred: it takes no lock by itself, and the picture is fixed by the first
    // read after it.
    if (sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_failed = true;
        return false;
    }
    return true;
}

void FileLoader::end()
{
    // Nothing was written, so rolling back only lets the picture go. With no transaction open
    // SQLite answers with an error, which is ignored.
    if (sqlite3 *sqlite = handle())
        sqlite3_exec(sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString FileLoader::name(const QString &column) const
{
    QString quoted = column;
    // A quote inside a name is doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool FileLoader::count(const QString &sql, const Values &values, qsizetype *counted)
{
    const Sqlite::Statement counting = prepared(sql, values);
    if (!counting || sqlite3_step(counting.get()) != SQLITE_ROW)
        return false;
    *counted = static_cast<qsizetype>(sqlite3_column_int64(counting.get(), 0));
    return true;
}

bool FileLoader::readRows(const QString &sql, const Values &values, const Texts &texts, int columns,
                          int orderColumns, ListBlock &block)
{
    const Sqlite::Statement statement = prepared(sql, values);
    if (!statement)
        return false;
    sqlite3_stmt *raw = statement.get();
    const auto value = [raw](int column) { return Sqlite::value(raw, column); };
    // The text is asked for before its length, because sqlite3_column_text may convert the value
    // and sqlite3_column_bytes then counts the converted bytes. A NULL cell gives a null pointer
    // and length 0.
    const auto text = [raw](int column, int *length) {
        const auto *cell = reinterpret_cast<const char *>(sqlite3_column_text(raw, column));
        *length = cell ? sqlite3_column_bytes(raw, column) : 0;
        return cell;
    };
    int step = SQLITE_ROW;
    bool first = true;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        addRow(block, texts, columns, orderColumns, first, value, text);
        first = false;
    }
    // The loop also stops on an error, and the rows added until then stay in the block: after
    // false the block may be partly filled.
    return step == SQLITE_DONE;
}

bool FileLoader::eachRow(const QString &sql, const Values &values, int columns,
                         const std::function<void(const QVariantList &)> &addRow)
{
    sqlite3 *sqlite = handle();
    const Sqlite::Statement statement = prepared(sql, values);
    // Starts as an error so that a statement that could not be prepared takes the same path as one
    // that failed while stepping.
    int step = SQLITE_ERROR;
    if (statement) {
        QVariantList row;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
            row.clear();
            for (int i = 0; i < columns; ++i)
                row << Sqlite::value(statement.get(), i);
            addRow(row);
        }
    }
    if (step != SQLITE_DONE) {
        Failures::report(sqlite ? failure() : unavailable());
        return false;
    }
    return true;
}

QSqlError FileLoader::failure() const
{
    sqlite3 *sqlite = handle();
    if (!sqlite)
        return unavailable();
    // The message is read from the handle at this moment, not kept from the failed call: ask for
    // it before anything else runs on the connection.
    return DatabaseFile::explained(QSqlError(QString(), Sqlite::errorText(sqlite),
                                             QSqlError::StatementError,
                                             QString::number(sqlite3_errcode(sqlite))),
                                   DatabaseFile::readOnlyReason(m_connection));
}

sqlite3 *FileLoader::handle() const
{
    const QVariant handle = m_connection.database().driver()->handle();
    // The type name is checked because each Qt driver puts its own kind of handle in the variant.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // data() points at the pointer stored inside the variant, hence the extra dereference.
    return *static_cast<sqlite3 *const *>(handle.data());
}

Sqlite::Statement FileLoader::prepared(const QString &sql, const Values &values) const
{
    sqlite3 *sqlite = handle();
    if (!sqlite)
        return nullptr;
    Sqlite::Statement statement = Sqlite::prepare(sqlite, sql.toUtf8());
    if (!statement)
        return nullptr;
    for (const auto &[name, value] : values) {
        // The index is 0 when the statement has no such placeholder, so one list of values can
        // serve statements that use only some of them. A placeholder given no value reads as NULL.
        const int at = sqlite3_bind_parameter_index(statement.get(), name.toUtf8().constData());
        if (at > 0 && !Sqlite::bind(statement.get(), at, value, Sqlite::Other::Refused))
            return nullptr;
    }
    return statement;
}

bool ServerLoader::begin()
{
    if (run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {}, &m_error))
        return true;
    // Unlike the file's loader, false here is a failure every time.
    m_failed = true;
    return false;
}

void ServerLoader::end()
{
    // A separate error keeps m_error as it was, so failure() can still explain an earlier
    // statement after the list has ended. The ROLLBACK is also needed after a failed statement,
    // since PostgreSQL refuses further ones in that transaction.
    QSqlError ignored;
    run(QStringLiteral("ROLLBACK"), {}, &ignored);
}

QString ServerLoader::name(const QString &column) const
{
    return Engine::quoted(m_connection, column);
}

QString ServerLoader::orderTerm(const QString &column) const
{
    return ServerSchema::orderTerm(name(column));
}

QString ServerLoader::condition(const QString &where) const
{
    return ServerSchema::namesFolded(where);
}

bool ServerLoader::count(const QString &sql, const Values &values, qsizetype *counted)
{
    const ServerSession::Answer answer = run(sql, values, &m_error);
    if (!answer || ServerSession::rowCount(answer.get()) != 1)
        return false;
    *counted = static_cast<qsizetype>(ServerSession::value(answer.get(), 0, 0).toLongLong());
    return true;
}

bool ServerLoader::readRows(const QString &sql, const Values &values, const Texts &texts,
                            int columns, int orderColumns, ListBlock &block)
{
    // The order as the server's other lists give it (ServerSchema::orderFolded), over the
    // names already written as the server keeps them.
    const ServerSession::Answer answer = run(ServerSchema::orderFolded(sql), values, &m_error);
    // The answer is complete before the first row is added, so a failed statement leaves the block
    // untouched.
    if (!answer)
        return false;
    const pg_result *raw = answer.get();
    const int count = ServerSession::rowCount(raw);
    for (int row = 0; row < count; ++row) {
        addRow(
            block, texts, columns, orderColumns, row == 0,
            [raw, row](int column) { return ServerSession::value(raw, row, column); },
            [raw, row](int column, int *length) {
                return ServerSession::text(raw, row, column, length);
            });
    }
    return true;
}

bool ServerLoader::eachRow(const QString &sql, const Values &values, int columns,
                           const std::function<void(const QVariantList &)> &addRow)
{
    // This goes through Query instead of run(), so m_error does not change and failure() does not
    // tell of what goes wrong here.
    Query query(m_connection, sql);
    for (const auto &[name, value] : values)
        query.bind(name, value);
    if (!query.exec())
        return false;
    QVariantList row;
    while (query.next()) {
        row.clear();
        for (int i = 0; i < columns; ++i)
            row << query.raw().value(i);
        addRow(row);
    }
    return true;
}

ServerSession::Answer ServerLoader::run(const QString &sql, const Values &values,
                                        QSqlError *error) const
{
    // PostgreSQL knows parameters by number, not by name, so the named values are converted first.
    // The caller chooses where the error goes: m_error, or one to throw away.
    return ServerSession::run(ServerSession::of(m_connection.database()),
                              ServerSession::numbered(sql, values), error);
}

} // namespace

// The loader keeps a reference to the connection, not a copy, so the connection must outlive it.
std::unique_ptr<ListLoader> ListLoader::of(const Connection &connection)
{
    if (Engine::isServer(connection.database()))
        return std::make_unique<ServerLoader>(connection);
    return std::make_unique<FileLoader>(connection);
}
