/*
 * Gives a view the rows of a query by position, shown in the reverse of the query's order. On
 * SQLite with a write-ahead log, a long list keeps one read transaction open and fetches blocks of
 * rows when a cell in them is asked for; other lists are held whole as a single block. A request
 * for a cell or a row goes to the block lookup, which on a miss reads from a neighbouring block's
 * key or by counting from the nearer end, then drops the blocks farthest away. The held
 * transaction keeps the count and every later block on the same data, until the destructor ends
 * it.
 */
#include "core/ListRows.h"

#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/Engine.h"
#include "core/Failures.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Gives SQLite's own handle behind Qt's driver, or null when the driver is another one. The type
// name is checked first because the cast below would accept any content.
sqlite3 *engineOf(const Connection &connection)
{
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so its data is the address of a pointer.
    return *static_cast<sqlite3 *const *>(handle.data());
}

// A failure met while the view paints is shown once the paint is over.
void reportLater(const QSqlError &error)
{
    // The queued call runs when control is back in the event loop, and the lambda carries its own
    // copy of the error. Without an application object there is no loop to wait for, so the error
    // is reported at once.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [error] { Failures::report(error); }, Qt::QueuedConnection);
        return;
    }
    Failures::report(error);
}

// SQLite keeps only the latest error of a connection, so this has to run before any other call on
// it, such as a ROLLBACK.
QSqlError engineError(sqlite3 *sqlite, const Connection &connection)
{
    return DatabaseFile::explained(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sqlite)),
                                             QSqlError::StatementError,
                                             QString::number(sqlite3_errcode(sqlite))),
                                   DatabaseFile::readOnlyReason(connection));
}

// Keeps the type SQLite stored, so that a value read here as part of a key can be bound again
// unchanged by bindValue. A NULL becomes an invalid variant, which usableKey refuses.
QVariant valueAt(sqlite3_stmt *statement, int position)
{
    switch (sqlite3_column_type(statement, position)) {
    case SQLITE_INTEGER:
        return {static_cast<qlonglong>(sqlite3_column_int64(statement, position))};
    case SQLITE_FLOAT:
        return {sqlite3_column_double(statement, position)};
    case SQLITE_TEXT:
        return {QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, position)),
            sqlite3_column_bytes(statement, position))};
    // The bytes are copied, since SQLite's buffer lasts only until the next step of the statement.
    case SQLITE_BLOB:
        return {QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, position)),
                           sqlite3_column_bytes(statement, position))};
    default:
        return {};
    }
}

// Takes only the types valueAt gives for whole numbers, reals and text. Anything else, even a
// plain int or a null variant, returns false and so fails the whole query.
bool bindValue(sqlite3_stmt *statement, int at, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, at, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, value.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray bytes = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy: the local bytes are gone before the
        // statement runs.
        return sqlite3_bind_text(statement, at, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false;
    }
}

// Binds each value to its named placeholder, when the statement has it.
bool bindNamed(sqlite3_stmt *statement, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        // Positions count from 1 and 0 means that the statement has no such name, so names have to
        // carry their prefix, as :list_key0 does.
        const int at = sqlite3_bind_parameter_index(statement, name.toUtf8().constData());
        if (at > 0 && !bindValue(statement, at, value))
            return false;
    }
    return true;
}

// A key can be continued from when every value can be bound and none is missing (missing
// values stand apart in the order).
bool usableKey(const QVariantList &key)
{
    // A comparison with NULL is never true in SQL, so a key with a missing value would find no
    // rows; blobs are left out because bindValue refuses them.
    return std::all_of(key.cbegin(), key.cend(), [](const QVariant &value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double ||
               value.typeId() == QMetaType::QString;
    });
}

// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

} // namespace

ListRows::ListRows() = default;

ListRows::~ListRows()
{
    // A list made by whole() has no connection, and one read whole holds no transaction: neither
    // has anything to end.
    if (!m_connection || !m_onDemand)
        return;
    // Autocommit is off only while a transaction is open. SQLite may have rolled back by itself
    // after an error, and a second ROLLBACK would fail.
    if (sqlite3 *sqlite = engineOf(*m_connection); sqlite && !sqlite3_get_autocommit(sqlite))
        sqlite3_exec(sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::unique_ptr<ListRows> ListRows::whole(TextRows rows)
{
    std::unique_ptr<ListRows> list(new ListRows);
    // The size is taken before the rows are moved away.
    list->m_size = rows.size();
    // One block covers the whole list, so every position falls in block 0, already in memory, and
    // the missing connection is not needed. The minimum of 1 keeps cell() from dividing by zero.
    list->m_sizes.blockRows = std::max<qsizetype>(list->m_size, 1);
    Block all;
    all.rows = std::move(rows);
    list->m_blocks.emplace(0, std::move(all));
    return list;
}

// Chooses between holding the list whole and reading it on demand. Null means that there is no
// list to show; a connection that is not open gives null without a report from here.
std::unique_ptr<ListRows> ListRows::open(const ListQuery &query, const Sizes &sizes)
{
    std::unique_ptr<ListRows> list(new ListRows);
    list->m_query = query;
    list->m_sizes = sizes;
    list->m_connection = std::make_unique<Connection>();
    const Connection &connection = *list->m_connection;
    if (!connection.isOpen())
        return nullptr;
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return nullptr;
    }
    if (Engine::isServer(connection.database()))
        return list->readWhole() ? std::move(list) : nullptr;
    sqlite3 *sqlite = engineOf(connection);
    if (!sqlite) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return nullptr;
    }

    // Without a write-ahead log a held read would stop every save: the list is read whole.
    bool logged = false;
    {
        sqlite3_stmt *raw = nullptr;
        sqlite3_prepare_v2(sqlite, "PRAGMA journal_mode", -1, &raw, nullptr);
        const Statement mode(raw);
        logged = mode && sqlite3_step(raw) == SQLITE_ROW &&
                 qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)), "wal") == 0;
    }
    if (!logged)
        return list->readWhole() ? std::move(list) : nullptr;

    // A plain BEGIN takes no snapshot yet: the count below is the first read and fixes it. Blocks
    // read later see the same rows, so positions stay in step with m_size even while others save.
    if (sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Failures::report(engineError(sqlite, connection));
        return nullptr;
    }
    list->m_onDemand = true; // from here on the destructor ends the read
    QString countText = QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(query.table));
    if (!query.where.isEmpty())
        countText += QStringLiteral(" WHERE ") + query.where;
    const QByteArray count = countText.toUtf8();
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(sqlite, count.constData(), -1, &raw, nullptr);
    const Statement counting(raw);
    // The error is read while the counting statement still exists, before its finalizing can touch
    // the connection.
    if (!counting || !bindNamed(raw, query.values) || sqlite3_step(raw) != SQLITE_ROW) {
        Failures::report(engineError(sqlite, connection));
        return nullptr;
    }
    list->m_size = static_cast<qsizetype>(sqlite3_column_int64(raw, 0));
    // The limit is inclusive: with wholeUpTo at 500, a list of 500 rows is read whole and one of
    // 501 on demand. The rows are read after the transaction ends, so readWhole sets the size
    // again from what it finds.
    if (list->m_size <= sizes.wholeUpTo) {
        // A short list costs less read whole than held open.
        sqlite3_exec(sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
        list->m_onDemand = false;
        return list->readWhole() ? std::move(list) : nullptr;
    }
    return list;
}

// Selects the shown columns and, after them, the order columns, where readRows looks for each
// row's key. A negative limit means no limit. The query needs at least one order column, or ORDER
// BY would be left empty.
QString ListRows::statement(const QString &where, bool backwards, qsizetype limit,
                            qsizetype offset) const
{
    QStringList selected;
    for (const QString &column : m_query.columns + m_query.order)
        selected << quotedName(column);
    QStringList order;
    for (const QString &column : m_query.order)
        order << quotedName(column) + (backwards ? QStringLiteral(" DESC") : QString());
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(selected.join(QStringLiteral(", ")), quotedName(m_query.table));
    QStringList conditions;
    // The parentheses keep an OR in the query's own condition from combining with the key's: a OR
    // b AND key would let through rows of a on either side of the key.
    if (!m_query.where.isEmpty())
        conditions << QLatin1Char('(') + m_query.where + QLatin1Char(')');
    if (!where.isEmpty())
        conditions << where;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    // SQLite accepts OFFSET only after a LIMIT, so an offset has to come with a limit of zero or
    // more.
    if (offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}

// The rows after (or, backwards, before) the key in the query's order: a range on the first
// order column that the index serves, the tie on it broken by the code.
QString ListRows::afterKey(bool backwards) const
{
    const QString less = backwards ? QStringLiteral("<") : QStringLiteral(">");
    const QString first = quotedName(m_query.order.at(0));
    // The comparison is strict, so a single order column has to be unique: rows that tie with the
    // key would be skipped.
    if (m_query.order.size() == 1)
        return QStringLiteral("%1 %2 :list_key0").arg(first, less);
    const QString code = quotedName(m_query.order.at(1));
    // Backwards from the key (10, 7) this reads first <= 10 AND (first < 10 OR code < 7): the row
    // (10, 6) and all those below 10 pass, (10, 7) itself does not. The outer <= looks redundant
    // but gives the index a plain range.
    return QStringLiteral("%1 %2= :list_key0 AND (%1 %2 :list_key0 OR %3 %2 :list_key1)")
        .arg(first, less, code);
}

// Fills block 0 with the entire list, by one of three routes that all end in the shown order, then
// resets the size and the block length to match. On failure the list keeps its earlier state.
bool ListRows::readWhole()
{
    Block all;
    const Connection &connection = *m_connection;
    if (Engine::isServer(connection.database()) && m_query.values.isEmpty() &&
        m_query.texts.empty()) {
        // A whole table shown as stored: its text comes straight from the server's answer, in
        // the order shown (the query's order reversed), with no value to convert.
        if (!Sql::textRows(connection, statement(QString(), true, -1, 0), m_query.columns,
                           all.rows))
            return false;
    } else if (Engine::isServer(connection.database())) {
        // The server's rows come through the driver, whole: it holds no picture for the list.
        QStringList selected;
        for (const QString &column : m_query.columns)
            selected << Engine::quoted(connection, column);
        QStringList order;
        for (const QString &column : m_query.order)
            order << Engine::quoted(connection, column);
        Query query(connection,
                    QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                        .arg(selected.join(QStringLiteral(", ")), m_query.table,
                             m_query.where.isEmpty() ? QString()
                                                     : QStringLiteral(" WHERE ") + m_query.where,
                             order.join(QStringLiteral(", "))));
        for (const auto &[name, value] : m_query.values)
            query.bind(name, value);
        if (!query.exec())
            return false;
        std::vector<QStringList> rows;
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < m_query.columns.size(); ++i)
                row << textOf(i, query.raw().value(i));
            rows.push_back(std::move(row));
        }
        // This route selects in the query's own order, while the other two ask for it descending,
        // so the rows are turned here.
        std::reverse(rows.begin(), rows.end());
        for (const QStringList &row : rows)
            all.rows.append(row);
    } else {
        std::vector<Block> read(1);
        if (!readRows(statement(QString(), true, -1, 0), {}, read.front())) {
            Failures::report(engineError(engineOf(connection), connection));
            return false;
        }
        all = std::move(read.front());
    }
    all.rows.squeeze();
    m_size = all.rows.size();
    m_blocks.clear();
    // m_last points into m_blocks, so it has to be cleared along with it; otherwise block() could
    // hand out a block that no longer exists.
    m_last = nullptr;
    m_lastIndex = -1;
    m_blocks.emplace(0, std::move(all));
    m_sizes.blockRows = std::max<qsizetype>(m_size, 1);
    return true;
}

// Runs a query of its own and passes raw values of the given columns in the query's order, the
// reverse of the one shown. Rows are handed over as they arrive, so some may already have been
// passed when it returns false. It needs the connection, hence a list made by open(). A list read
// on demand gives the data of its snapshot; one held whole gives what the database holds now.
bool ListRows::eachRow(const QStringList &columns,
                       const std::function<void(const QVariantList &)> &addRow) const
{
    const Connection &connection = *m_connection;
    QStringList order;
    for (const QString &column : m_query.order)
        order << (Engine::isServer(connection.database()) ? Engine::quoted(connection, column)
                                                          : quotedName(column));
    QStringList selected;
    for (const QString &column : columns)
        selected << (Engine::isServer(connection.database()) ? Engine::quoted(connection, column)
                                                             : quotedName(column));
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(selected.join(QStringLiteral(", ")), m_query.table,
                 m_query.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_query.where,
                 order.join(QStringLiteral(", ")));
    if (Engine::isServer(connection.database())) {
        Query query(connection, sql);
        for (const auto &[name, value] : m_query.values)
            query.bind(name, value);
        if (!query.exec())
            return false;
        QVariantList row;
        while (query.next()) {
            row.clear();
            for (int i = 0; i < columns.size(); ++i)
                row << query.raw().value(i);
            // The same list is refilled for each row: addRow has to copy what it wants to keep.
            addRow(row);
        }
        return true;
    }
    sqlite3 *sqlite = engineOf(connection);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const bool prepared =
        sqlite && sqlite3_prepare_v2(sqlite, text.constData(), static_cast<int>(text.size()), &raw,
                                     nullptr) == SQLITE_OK;
    const Statement statement(raw);
    // Starting from an error makes a failed prepare or bind end in the report below, as a failed
    // step does.
    int step = SQLITE_ERROR;
    if (prepared && bindNamed(raw, m_query.values)) {
        QVariantList row;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            row.clear();
            for (int i = 0; i < columns.size(); ++i)
                row << valueAt(raw, i);
            addRow(row);
        }
    }
    if (step != SQLITE_DONE) {
        Failures::report(sqlite ? engineError(sqlite, connection)
                                : QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                            QSqlError::ConnectionError));
        return false;
    }
    return true;
}

QString ListRows::textOf(int column, const QVariant &value) const
{
    const auto at = static_cast<std::size_t>(column);
    // The column's own function, when there is one, makes the text. The list of functions may be
    // shorter than the columns or have empty places.
    if (at < m_query.texts.size() && m_query.texts[at])
        return m_query.texts[at](value);
    return value.isNull() ? QString() : value.toString();
}

// Appends the statement's rows to the block as UTF-8 and notes the keys of the first and last,
// from which neighbouring blocks continue. False may leave part of the rows in the block, so
// callers read into a fresh one and keep it only on success.
bool ListRows::readRows(const QString &sql, const QVariantList &key, Block &block) const
{
    sqlite3 *sqlite = engineOf(*m_connection);
    if (!sqlite)
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(sqlite, text.constData(), static_cast<int>(text.size()), &raw,
                           nullptr) != SQLITE_OK)
        return false;
    const Statement statement(raw);
    QList<std::pair<QString, QVariant>> values = m_query.values;
    // The names match the placeholders that afterKey writes; an empty key adds none.
    for (int i = 0; i < key.size(); ++i)
        values.append({QStringLiteral(":list_key%1").arg(i), key.at(i)});
    if (!bindNamed(raw, values))
        return false;
    const auto columns = static_cast<int>(m_query.columns.size());
    const auto orderColumns = static_cast<int>(m_query.order.size());
    int step = SQLITE_ROW;
    bool first = true;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (at < m_query.texts.size() && m_query.texts[at]) {
                const QByteArray cell = m_query.texts[at](valueAt(raw, i)).toUtf8();
                block.rows.addCell(cell.constData(), cell.size());
                continue;
            }
            // The text is asked for before its length, because asking may convert a number to text
            // and the length has to be that of the result. A NULL gives a null pointer and length
            // 0.
            const auto *cell = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
            block.rows.addCell(cell, cell ? sqlite3_column_bytes(raw, i) : 0);
        }
        block.rows.endRow();
        QVariantList rowKey;
        // The order columns follow the shown ones in the SELECT, so with 5 shown columns the key
        // starts at position 5.
        for (int i = 0; i < orderColumns; ++i)
            rowKey << valueAt(raw, columns + i);
        if (first)
            block.firstKey = rowKey;
        block.lastKey = std::move(rowKey);
        first = false;
    }
    // Only SQLITE_DONE means that the rows ran out; any other code is a failure partway.
    return step == SQLITE_DONE;
}

// Reads block index by the cheapest way open to it. With 1050 rows in blocks of 100, block 10
// starts at 1000 and wants only the last 50.
bool ListRows::read(qsizetype index, Block &block) const
{
    const qsizetype start = index * m_sizes.blockRows;
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - start);
    // afterKey compares two order columns at most; a longer order is always read by counting.
    const bool keyed = m_query.order.size() <= 2;

    // Next to a block in memory: continue from its key.
    const auto above = m_blocks.find(index - 1);
    if (keyed && above != m_blocks.end() && usableKey(above->second.lastKey)) {
        Block found;
        // Fewer rows than wanted means that the key range missed some, such as rows whose order
        // column is NULL, so the read falls through to the other ways.
        if (readRows(statement(afterKey(true), true, wanted, 0), above->second.lastKey, found) &&
            found.rows.size() == wanted) {
            block = std::move(found);
            return true;
        }
    }
    const auto below = m_blocks.find(index + 1);
    if (keyed && below != m_blocks.end() && usableKey(below->second.firstKey)) {
        Block found;
        // Going up from the block below, the nearest rows come first, so the limit keeps the right
        // ones but in the opposite order, and they are turned.
        if (readRows(statement(afterKey(false), false, wanted, 0), below->second.firstKey, found) &&
            found.rows.size() == wanted) {
            block = reversed(found);
            return true;
        }
    }

    // Far from every block in memory: counted from the nearer end.
    Block found;
    // OFFSET steps over every row it skips, so the shorter side is counted. With 1050 rows in
    // blocks of 100, block 8 starts at 800 and has 150 rows after it: the query's own order is
    // read with OFFSET 150 and then turned.
    if (start <= m_size - (start + wanted)) {
        if (!readRows(statement(QString(), true, wanted, start), {}, found))
            return false;
        block = std::move(found);
    } else {
        if (!readRows(statement(QString(), false, wanted, m_size - (start + wanted)), {}, found))
            return false;
        block = reversed(found);
    }
    return true;
}

ListRows::Block ListRows::reversed(const Block &block)
{
    Block turned;
    for (qsizetype row = block.rows.size() - 1; row >= 0; --row)
        turned.rows.append(block.rows.row(row));
    turned.rows.squeeze();
    // The keys change places too: firstKey has to belong to the top row shown, or the next block
    // would continue from the wrong end.
    turned.firstKey = block.lastKey;
    turned.lastKey = block.firstKey;
    return turned;
}

// Blocks are ordered by index, so the farthest is either the first or the last. With blocks 1 to 6
// and near at 5, block 1 goes first (4 away against 1). keptBlocks has to be at least 1, or the
// block just read would go too.
void ListRows::dropFarBlocks(qsizetype near) const
{
    while (m_blocks.size() > m_sizes.keptBlocks) {
        const qsizetype lowest = m_blocks.begin()->first;
        const qsizetype highest = m_blocks.rbegin()->first;
        m_blocks.erase(std::abs(near - lowest) >= std::abs(highest - near) ? lowest : highest);
    }
}

const ListRows::Block *ListRows::block(qsizetype index) const
{
    // A view asks for every cell of a line and for line after line of the same block.
    if (index == m_lastIndex && m_last)
        return m_last;
    if (const auto found = m_blocks.find(index); found != m_blocks.end()) {
        // The pointer given out stays good only until a later call reads another block, which may
        // drop this one.
        m_lastIndex = index;
        m_last = &found->second;
        return m_last;
    }
    Block read;
    // After the first failure nothing more is read and nothing more is reported; otherwise every
    // repaint would bring up the same error again.
    if (!m_failed && !this->read(index, read)) {
        m_failed = true;
        reportLater(engineError(engineOf(*m_connection), *m_connection));
    }
    // What could not be read shows as empty lines, never a shorter list.
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - index * m_sizes.blockRows);
    while (read.rows.size() < wanted)
        read.rows.endRow();
    read.rows.squeeze();
    const auto placed = m_blocks.emplace(index, std::move(read)).first;
    dropFarBlocks(index); // never the block just read, the nearest to itself
    // Set after the dropping, so that the remembered block is one still in memory.
    m_lastIndex = index;
    m_last = &placed->second;
    return m_last;
}

// Asking for a cell may run a query when its block is not in memory. With blocks of 100, row 250
// is row 50 of block 2.
QString ListRows::cell(qsizetype shownRow, qsizetype column) const
{
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.cell(shownRow - index * m_sizes.blockRows, column);
}

QStringList ListRows::row(qsizetype shownRow) const
{
    // block() does not check its index, so positions outside the list are stopped here and give an
    // empty row.
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.row(shownRow - index * m_sizes.blockRows);
}
