#include "core/db/ListRows.h"

#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/ServerSchema.h"
#include "core/db/ShownText.h"
#include "core/db/Sqlite.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace {

sqlite3 *engineOf(const Connection &connection)
{
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// A failure met while the view paints is shown once the paint is over.
void reportLater(const QSqlError &error)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [error] { Failures::report(error); }, Qt::QueuedConnection);
        return;
    }
    Failures::report(error);
}

QSqlError engineError(sqlite3 *sqlite, const Connection &connection)
{
    return DatabaseFile::explained(QSqlError(QString(), Sqlite::errorText(sqlite),
                                             QSqlError::StatementError,
                                             QString::number(sqlite3_errcode(sqlite))),
                                   DatabaseFile::readOnlyReason(connection));
}

// Binds each value to its named placeholder, when the statement has it.
bool bindNamed(sqlite3_stmt *statement, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        const int at = sqlite3_bind_parameter_index(statement, name.toUtf8().constData());
        if (at > 0 && !Sqlite::bind(statement, at, value, Sqlite::Other::Refused))
            return false;
    }
    return true;
}

// A key can be continued from when every value can be bound and none is missing (missing
// values stand apart in the order).
bool usableKey(const QVariantList &key)
{
    return std::all_of(key.cbegin(), key.cend(), [](const QVariant &value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double ||
               value.typeId() == QMetaType::QString;
    });
}

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

using ServerAnswer = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// A statement on the server in one round trip (the driver's prepared statements take three):
// its named placeholders become $1, $2... in the order they first appear, each value sent as
// text for the server to read as the column's type. Text between single quotes is a value.
ServerAnswer runOnServer(const Connection &connection, const QString &sql,
                         const QList<std::pair<QString, QVariant>> &values, QSqlError *error)
{
    PGconn *server = Engine::session(connection.database());
    if (!server) {
        *error = QSqlError(QString(), QStringLiteral("Database non disponibile"),
                           QSqlError::ConnectionError);
        return {nullptr, PQclear};
    }
    QString text;
    QList<QByteArray> parameters;
    QList<bool> missing;
    QStringList names;
    bool inValue = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            inValue = !inValue;
        } else if (!inValue && c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
                   (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            const QString name = sql.mid(i, end - i);
            qsizetype position = names.indexOf(name);
            if (position < 0) {
                const auto bound =
                    std::find_if(values.cbegin(), values.cend(),
                                 [&name](const auto &value) { return value.first == name; });
                names << name;
                position = names.size() - 1;
                const QVariant value = bound == values.cend() ? QVariant() : bound->second;
                missing << value.isNull();
                parameters << (value.typeId() == QMetaType::Double
                                   ? QByteArray::number(value.toDouble(), 'g', 17)
                                   : value.toString().toUtf8());
            }
            text += QLatin1Char('$') + QString::number(position + 1);
            i = end - 1;
            continue;
        }
        text += c;
    }
    std::vector<const char *> pointers;
    for (qsizetype i = 0; i < parameters.size(); ++i)
        pointers.push_back(missing.at(i) ? nullptr : parameters.at(i).constData());
    ServerAnswer answer(PQexecParams(server, text.toUtf8().constData(),
                                     static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                     nullptr, nullptr, 0),
                        PQclear);
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return answer;
    *error = Engine::failure(server, answer.get());
    return {nullptr, PQclear};
}

// A cell of the server's answer as the driver gives it: whole numbers, real numbers, text.
QVariant serverValue(const PGresult *answer, int row, int column)
{
    if (PQgetisnull(answer, row, column))
        return {};
    const QByteArray text(PQgetvalue(answer, row, column), PQgetlength(answer, row, column));
    constexpr Oid Int8 = 20;
    constexpr Oid Int2 = 21;
    constexpr Oid Int4 = 23;
    constexpr Oid Float4 = 700;
    constexpr Oid Float8 = 701;
    constexpr Oid Numeric = 1700;
    switch (PQftype(answer, column)) {
    case Int8:
    case Int2:
    case Int4:
        return {text.toLongLong()};
    case Float4:
    case Float8:
    case Numeric:
        return {text.toDouble()};
    default:
        return {QString::fromUtf8(text)};
    }
}

using Sqlite::Statement;

} // namespace

ListRows::ListRows() = default;

ListRows::~ListRows()
{
    if (m_connection && m_onDemand)
        endRead();
}

std::unique_ptr<ListRows> ListRows::whole(TextRows rows)
{
    std::unique_ptr<ListRows> list(new ListRows);
    list->m_size = rows.size();
    list->m_sizes.blockRows = std::max<qsizetype>(list->m_size, 1);
    Block all;
    all.rows = std::move(rows);
    list->m_blocks.emplace(0, std::move(all));
    return list;
}

std::unique_ptr<ListRows> ListRows::open(const ListQuery &query, const Sizes &sizes)
{
    std::unique_ptr<ListRows> list(new ListRows);
    list->m_query = query;
    // The searched texts as the database keeps them (see Query::bind); the keys that continue a
    // list are read back from its rows and go as they are.
    for (auto &[name, value] : list->m_query.values)
        if (value.typeId() == QMetaType::QString)
            value = Sql::shownText(value.toString());
    list->m_sizes = sizes;
    list->m_connection = std::make_unique<Connection>();
    const Connection &connection = *list->m_connection;
    if (!connection.isOpen())
        return nullptr;
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return nullptr;
    }
    list->m_server = Engine::isServer(connection.database());
    if (list->m_server)
        list->m_query.where = ServerSchema::namesFolded(query.where);
    const bool held = list->m_server ? list->beginServerRead() : list->beginFileRead();
    if (!held) {
        if (list->m_failed) // already reported
            return nullptr;
        return list->readWhole() ? std::move(list) : nullptr;
    }
    list->m_onDemand = true; // from here on the destructor ends the read
    if (!list->countRows()) {
        Failures::report(list->failure());
        return nullptr;
    }
    if (list->m_size <= sizes.wholeUpTo) {
        // A short list costs less read whole than held open.
        list->endRead();
        return list->readWhole() ? std::move(list) : nullptr;
    }
    return list;
}

// The file's picture of the table is a read transaction, which holds up no save only with a
// write-ahead log; without one the list is read whole (false, nothing reported).
bool ListRows::beginFileRead()
{
    sqlite3 *sqlite = engineOf(*m_connection);
    if (!sqlite) {
        m_failed = true;
        Failures::report(failure());
        return false;
    }
    bool logged = false;
    {
        sqlite3_stmt *raw = nullptr;
        sqlite3_prepare_v2(sqlite, "PRAGMA journal_mode", -1, &raw, nullptr);
        const Statement mode(raw);
        logged = mode && sqlite3_step(raw) == SQLITE_ROW &&
                 qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)), "wal") == 0;
    }
    if (!logged)
        return false;
    if (sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_failed = true;
        Failures::report(failure());
        return false;
    }
    return true;
}

// The server's picture of the table is a REPEATABLE READ transaction of the list's own session:
// every block sees the rows as they were at the count, whatever other desks save meanwhile, and
// holds up none of their saves.
bool ListRows::beginServerRead()
{
    if (runOnServer(*m_connection,
                    QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {},
                    &m_error))
        return true;
    m_failed = true;
    Failures::report(failure());
    return false;
}

void ListRows::endRead()
{
    if (m_server) {
        QSqlError ignored;
        runOnServer(*m_connection, QStringLiteral("ROLLBACK"), {}, &ignored);
    } else if (sqlite3 *sqlite = engineOf(*m_connection)) {
        sqlite3_exec(sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_onDemand = false;
}

bool ListRows::countRows()
{
    QString countText = QStringLiteral("SELECT count(*) FROM %1").arg(name(m_query.table));
    if (!m_query.where.isEmpty())
        countText += QStringLiteral(" WHERE ") + m_query.where;
    if (m_server) {
        const ServerAnswer counted =
            runOnServer(*m_connection, countText, m_query.values, &m_error);
        if (!counted || PQntuples(counted.get()) != 1)
            return false;
        m_size = static_cast<qsizetype>(serverValue(counted.get(), 0, 0).toLongLong());
        return true;
    }
    sqlite3 *sqlite = engineOf(*m_connection);
    const QByteArray count = countText.toUtf8();
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(sqlite, count.constData(), -1, &raw, nullptr);
    const Statement counting(raw);
    if (!counting || !bindNamed(raw, m_query.values) || sqlite3_step(raw) != SQLITE_ROW)
        return false;
    m_size = static_cast<qsizetype>(sqlite3_column_int64(raw, 0));
    return true;
}

QSqlError ListRows::failure() const
{
    if (m_server)
        return DatabaseFile::explained(m_error);
    if (sqlite3 *sqlite = engineOf(*m_connection))
        return engineError(sqlite, *m_connection);
    return {QString(), QStringLiteral("Database non disponibile"), QSqlError::ConnectionError};
}

// A name as the list's engine keeps it.
QString ListRows::name(const QString &column) const
{
    return m_server ? Engine::quoted(*m_connection, column) : quotedName(column);
}

// The value a column of the order is compared and sorted by: on the server a text column's
// NOCASE key, as the server's lists order it.
QString ListRows::orderTerm(const QString &column) const
{
    return m_server ? ServerSchema::orderTerm(name(column)) : name(column);
}

QString ListRows::statement(const QString &where, bool backwards, qsizetype limit,
                            qsizetype offset) const
{
    QStringList selected;
    for (const QString &column : m_query.columns)
        selected << name(column);
    QStringList order;
    for (const QString &column : m_query.order) {
        selected << orderTerm(column);
        order << name(column) + (backwards ? QStringLiteral(" DESC") : QString());
    }
    QStringList conditions;
    if (!m_query.where.isEmpty())
        conditions << QLatin1Char('(') + m_query.where + QLatin1Char(')');
    if (!where.isEmpty())
        conditions << where;
    const QString filter =
        conditions.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const QString orderBy = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    QString page;
    if (limit >= 0)
        page += QStringLiteral(" LIMIT %1").arg(limit);
    if (offset > 0)
        page += QStringLiteral(" OFFSET %1").arg(offset);
    const QString table = name(m_query.table);
    if (!m_query.where.isEmpty() && m_query.order.size() == 1 && limit >= 0) {
        // A search in the order of the code: the block's codes are chosen from the index that
        // serves the search alone, and only the block's rows are read from the table. Read
        // whole, "LUNA" among 150,000 patients read and sorted 3,000 rows for 256 of them.
        const QString code = name(m_query.order.first());
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT %3 FROM %2%4%5%6)%5")
            .arg(selected.join(QStringLiteral(", ")), table, code, filter, orderBy, page);
    }
    return QStringLiteral("SELECT %1 FROM %2%3%4%5")
        .arg(selected.join(QStringLiteral(", ")), table, filter, orderBy, page);
}

// The rows after (or, backwards, before) the key in the query's order: a range on the first
// order column that the index serves, the tie on it broken by the code.
QString ListRows::afterKey(bool backwards) const
{
    const QString less = backwards ? QStringLiteral("<") : QStringLiteral(">");
    const QString first = orderTerm(m_query.order.at(0));
    if (m_query.order.size() == 1)
        return QStringLiteral("%1 %2 :list_key0").arg(first, less);
    const QString code = orderTerm(m_query.order.at(1));
    return QStringLiteral("%1 %2= :list_key0 AND (%1 %2 :list_key0 OR %3 %2 :list_key1)")
        .arg(first, less, code);
}

bool ListRows::readWhole()
{
    Block all;
    if (!readRows(statement(QString(), true, -1, 0), {}, all)) {
        Failures::report(failure());
        return false;
    }
    all.rows.squeeze();
    m_size = all.rows.size();
    m_blocks.clear();
    m_last = nullptr;
    m_lastIndex = -1;
    m_blocks.emplace(0, std::move(all));
    m_sizes.blockRows = std::max<qsizetype>(m_size, 1);
    return true;
}

bool ListRows::eachRow(const QStringList &columns,
                       const std::function<void(const QVariantList &)> &addRow) const
{
    const Connection &connection = *m_connection;
    QStringList order;
    for (const QString &column : m_query.order)
        order << name(column);
    QStringList selected;
    for (const QString &column : columns)
        selected << name(column);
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
    int step = SQLITE_ERROR;
    if (prepared && bindNamed(raw, m_query.values)) {
        QVariantList row;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            row.clear();
            for (int i = 0; i < columns.size(); ++i)
                row << Sqlite::value(raw, i);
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
    if (at < m_query.texts.size() && m_query.texts[at])
        return m_query.texts[at](value);
    return value.isNull() ? QString() : value.toString();
}

bool ListRows::readRows(const QString &sql, const QVariantList &key, Block &block) const
{
    QList<std::pair<QString, QVariant>> values = m_query.values;
    for (int i = 0; i < key.size(); ++i)
        values.append({QStringLiteral(":list_key%1").arg(i), key.at(i)});
    const auto columns = static_cast<int>(m_query.columns.size());
    const auto orderColumns = static_cast<int>(m_query.order.size());
    if (m_server) {
        // The order as the server's other lists give it (ServerSchema::orderFolded), over the
        // names already written as the server keeps them.
        const ServerAnswer answer =
            runOnServer(*m_connection, ServerSchema::orderFolded(sql), values, &m_error);
        if (!answer)
            return false;
        const int count = PQntuples(answer.get());
        for (int row = 0; row < count; ++row) {
            for (int i = 0; i < columns; ++i) {
                const auto at = static_cast<std::size_t>(i);
                if (at < m_query.texts.size() && m_query.texts[at]) {
                    const QByteArray cell =
                        m_query.texts[at](serverValue(answer.get(), row, i)).toUtf8();
                    block.rows.addCell(cell.constData(), cell.size());
                } else if (PQgetisnull(answer.get(), row, i)) {
                    block.rows.addCell(nullptr, 0);
                } else {
                    block.rows.addCell(PQgetvalue(answer.get(), row, i),
                                       PQgetlength(answer.get(), row, i));
                }
            }
            block.rows.endRow();
            QVariantList rowKey;
            for (int i = 0; i < orderColumns; ++i)
                rowKey << serverValue(answer.get(), row, columns + i);
            if (row == 0)
                block.firstKey = rowKey;
            if (row == count - 1)
                block.lastKey = std::move(rowKey);
        }
        return true;
    }
    sqlite3 *sqlite = engineOf(*m_connection);
    if (!sqlite)
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(sqlite, text.constData(), static_cast<int>(text.size()), &raw,
                           nullptr) != SQLITE_OK)
        return false;
    const Statement statement(raw);
    if (!bindNamed(raw, values))
        return false;
    int step = SQLITE_ROW;
    bool first = true;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (at < m_query.texts.size() && m_query.texts[at]) {
                const QByteArray cell = m_query.texts[at](Sqlite::value(raw, i)).toUtf8();
                block.rows.addCell(cell.constData(), cell.size());
                continue;
            }
            const auto *cell = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
            block.rows.addCell(cell, cell ? sqlite3_column_bytes(raw, i) : 0);
        }
        block.rows.endRow();
        QVariantList rowKey;
        for (int i = 0; i < orderColumns; ++i)
            rowKey << Sqlite::value(raw, columns + i);
        if (first)
            block.firstKey = rowKey;
        block.lastKey = std::move(rowKey);
        first = false;
    }
    return step == SQLITE_DONE;
}

bool ListRows::read(qsizetype index, Block &block) const
{
    const qsizetype start = index * m_sizes.blockRows;
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - start);
    const bool keyed = m_query.order.size() <= 2;

    // Next to a block in memory: continue from its key.
    const auto above = m_blocks.find(index - 1);
    if (keyed && above != m_blocks.end() && usableKey(above->second.lastKey)) {
        Block found;
        if (readRows(statement(afterKey(true), true, wanted, 0), above->second.lastKey, found) &&
            found.rows.size() == wanted) {
            block = std::move(found);
            return true;
        }
    }
    const auto below = m_blocks.find(index + 1);
    if (keyed && below != m_blocks.end() && usableKey(below->second.firstKey)) {
        Block found;
        if (readRows(statement(afterKey(false), false, wanted, 0), below->second.firstKey, found) &&
            found.rows.size() == wanted) {
            block = reversed(found);
            return true;
        }
    }

    // Far from every block in memory: counted from the nearer end.
    Block found;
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
    turned.firstKey = block.lastKey;
    turned.lastKey = block.firstKey;
    return turned;
}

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
        m_lastIndex = index;
        m_last = &found->second;
        return m_last;
    }
    Block read;
    if (!m_failed && !this->read(index, read)) {
        m_failed = true;
        reportLater(failure());
    }
    // What could not be read shows as empty lines, never a shorter list.
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - index * m_sizes.blockRows);
    while (read.rows.size() < wanted)
        read.rows.endRow();
    read.rows.squeeze();
    const auto placed = m_blocks.emplace(index, std::move(read)).first;
    dropFarBlocks(index); // never the block just read, the nearest to itself
    m_lastIndex = index;
    m_last = &placed->second;
    return m_last;
}

QString ListRows::cell(qsizetype shownRow, qsizetype column) const
{
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.cell(shownRow - index * m_sizes.blockRows, column);
}

QStringList ListRows::row(qsizetype shownRow) const
{
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.row(shownRow - index * m_sizes.blockRows);
}
