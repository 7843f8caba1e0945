/*
 * Reads lists as text and writes single rows, on SQLite and on a PostgreSQL server alike.
 * textRows() chooses by the connection's driver: eachRow() steps a statement through sqlite3,
 * eachServerRow() reads a libpq answer. Both look the wanted columns up by name once, then hand
 * each row to a callback that fills the caller's container, and both report a failure themselves
 * before returning false. insert() and update() build their statement from column and value pairs
 * and run it through Query, returning -1 on failure. shownText() stands apart and only cleans a
 * string.
 */
#include "core/db/Database.h"

#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/ServerSchema.h"
#include "core/db/ServerSession.h"
#include "core/db/ShownText.h"
#include "core/db/Sqlite.h"
#include "core/db/TextRows.h"

#include <QChar>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace {

// sqlite3_errcode() tells of the latest call on the handle, so this must run straight after the
// call that failed, before anything else uses the handle.
void reportEngineError(sqlite3 *sqlite, const QString &readOnlyReason)
{
    Failures::report(DatabaseFile::explained(QSqlError(QString(), Sqlite::errorText(sqlite),
                                                       QSqlError::StatementError,
                                                       QString::number(sqlite3_errcode(sqlite))),
                                             readOnlyReason));
}

// Runs a fixed statement and hands each row to addRow with the position of every wanted column
// in the result (-1 for a column the result lacks). False after reporting a failure.
template <typename AddRow>
bool eachRow(const Connection &connection, const QString &sql, const QStringList &columns,
             AddRow addRow)
{
    // Opening comes first: the engine's handle is asked for only once the connection is known to
    // be open.
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return false;
    }
    sqlite3 *sqlite = DatabaseFile::engineOf(connection.database());
    if (!sqlite) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return false;
    }
    const Sqlite::Statement statement = Sqlite::prepare(sqlite, sql.toUtf8());
    if (!statement) {
        reportEngineError(sqlite, DatabaseFile::readOnlyReason(connection));
        return false;
    }
    // Borrowed from the statement above, which must stay in scope until the last row is read.
    sqlite3_stmt *raw = statement.get();

    // Each wanted column's position in the result; names ignore letter case, as in Query.
    std::vector<int> positions;
    // The columns are known once the statement is prepared, so the names are matched once, before
    // the first row, and not again for each row.
    const int available = sqlite3_column_count(raw);
    for (const QString &column : columns) {
        int found = -1;
        for (int i = 0; i < available && found < 0; ++i) {
            if (column.compare(QString::fromUtf8(sqlite3_column_name(raw, i)),
                               Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions.push_back(found);
    }

    // SQLite works out rows as they are stepped, so an error can come after some rows were already
    // handed to addRow. A caller that gets false may therefore find its container partly filled.
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        addRow(raw, positions);
    if (step != SQLITE_DONE) {
        reportEngineError(sqlite, DatabaseFile::readOnlyReason(connection));
        return false;
    }
    return true;
}

// eachRow on a server: the rows read as text straight from the server's answer, without a
// QVariant per cell. The statement goes as it is written for SQLite (ServerSchema::statement).
// The driver reads a statement's rows one by one as they are asked for; one still under way
// (a Query not read to its end) is ended first, as the driver ends it before its next statement.
template <typename AddRow>
bool eachServerRow(const Connection &connection, const QString &sql, const QStringList &columns,
                   AddRow addRow)
{
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return false;
    }
    const QSqlDatabase db = connection.database();
    pg_conn *server = ServerSession::of(db);
    if (!server) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return false;
    }
    if (ServerSession::busy(server))
        QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    QSqlError error;
    // The whole answer is in memory before the first row is read, so unlike eachRow() a failed
    // statement never reaches addRow.
    const ServerSession::Answer result =
        ServerSession::run(server, ServerSchema::statement(sql), &error);
    // run() also accepts a statement that succeeded without returning rows, so the kind of answer
    // is checked separately.
    if (!result || !ServerSession::hasRows(result.get())) {
        if (result) // a statement that returns no rows is not a list
            error = ServerSession::failure(server, result.get());
        // The error is passed on as the server gave it, before Engine::explained() turns it into
        // what is reported.
        DatabaseFile::forgetIfLost(error, db.driver());
        Failures::report(Engine::explained(error));
        return false;
    }
    const std::vector<int> positions = ServerSession::positions(result.get(), columns);
    const int count = ServerSession::rowCount(result.get());
    for (int row = 0; row < count; ++row)
        addRow(result.get(), row, positions);
    return true;
}

} // namespace

namespace Sql {

// Each character is judged by its neighbours in the original text, not in the result. Two high
// halves followed by a low one lose only the first, since the second has its partner; "A", code 1,
// "B" becomes "AB".
QString shownText(const QString &text)
{
    // A control character, or half of a surrogate pair without its other half (which a file
    // would keep as it is and the server as a question mark).
    const auto hiddenAt = [&text](qsizetype i) {
        const char16_t code = text.at(i).unicode();
        // A whole pair passes both tests, the high half seeing the low one after it and the low
        // half the high one before it, so characters such as emoji are kept.
        if (QChar::isHighSurrogate(code))
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        if (QChar::isLowSurrogate(code))
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0x7f;
    };
    // Most of the work is avoided for text with nothing to hide: it is returned as it is, without
    // building a new string.
    qsizetype first = 0;
    while (first < text.size() && !hiddenAt(first))
        ++first;
    if (first == text.size())
        return text;
    // Everything before the first hidden character is already known to be good, so the copying
    // loop starts there.
    QString shown = text.left(first);
    shown.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i)
        if (!hiddenAt(i))
            shown.append(text.at(i));
    return shown;
}

// Rows are added after whatever the list already holds. Each row has one cell per wanted column,
// in the order of columns, so cell i belongs to columns[i]; a NULL and a column the result lacks
// both become a null QString.
bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              std::vector<QStringList> &rows)
{
    if (Engine::isServer(connection.database().driver()))
        return eachServerRow(
            connection, sql, columns,
            [&rows](const pg_result *result, int row, const std::vector<int> &positions) {
                QStringList cells;
                cells.reserve(static_cast<qsizetype>(positions.size()));
                for (const int position : positions) {
                    int length = 0;
                    const char *cell = position < 0
                                           ? nullptr
                                           : ServerSession::text(result, row, position, &length);
                    // The length comes from the server's answer, so the text is not searched for
                    // its end.
                    cells.append(cell ? QString::fromUtf8(cell, length) : QString());
                }
                rows.push_back(std::move(cells));
            });
    return eachRow(
        connection, sql, columns,
        [&rows](sqlite3_stmt *statement, const std::vector<int> &positions) {
            QStringList row;
            row.reserve(static_cast<qsizetype>(positions.size()));
            for (const int position : positions) {
                // The type is asked before the text is read, because sqlite3_column_text() may
                // convert the cell and the type is undefined after that.
                if (position < 0 || sqlite3_column_type(statement, position) == SQLITE_NULL) {
                    row.append(QString());
                    continue;
                }
                // Numbers come out as SQLite writes them in text. The text is fetched before
                // sqlite3_column_bytes(), so that the length is that of the UTF-8 form; the
                // pointer holds only until the next step, hence the copy.
                const auto *text =
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, position));
                row.append(QString::fromUtf8(text, sqlite3_column_bytes(statement, position)));
            }
            rows.push_back(std::move(row));
        });
}

// The same reading, with the cells passed straight to TextRows instead of a QString for each. A
// NULL or an absent column is passed as a null pointer with length 0, and endRow() closes each
// row, even one whose cells are all null.
bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              TextRows &rows)
{
    if (Engine::isServer(connection.database().driver())) {
        const bool ok = eachServerRow(
            connection, sql, columns,
            [&rows](const pg_result *result, int row, const std::vector<int> &positions) {
                for (const int position : positions) {
                    int length = 0;
                    const char *cell = position < 0
                                           ? nullptr
                                           : ServerSession::text(result, row, position, &length);
                    rows.addCell(cell, length);
                }
                rows.endRow();
            });
        // Done after a failure as well, since the outcome is returned separately.
        rows.squeeze();
        return ok;
    }
    const bool ok =
        eachRow(connection, sql, columns,
                [&rows](sqlite3_stmt *statement, const std::vector<int> &positions) {
                    for (const int position : positions) {
                        // No check of the type is needed here: sqlite3_column_text() itself
                        // returns null for a NULL cell.
                        const auto *text = position < 0
                                               ? nullptr
                                               : reinterpret_cast<const char *>(
                                                     sqlite3_column_text(statement, position));
                        rows.addCell(text, text ? sqlite3_column_bytes(statement, position) : 0);
                    }
                    rows.endRow();
                });
    rows.squeeze();
    return ok;
}

// Returns the new row's code, or -1 on failure. Two values give the placeholders :v0 and :v1,
// numbered by position so that a column's name, accented or not, never has to serve as a
// placeholder. The table's name enters the statement as it stands, and values must not be empty,
// since neither engine accepts an empty column list.
qint64 insert(const Connection &connection, const QString &table, const Values &values)
{
    const bool server = Engine::isServer(connection.database().driver());
    QStringList columns;
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i) {
        columns << Engine::quoted(connection, values[i].first);
        placeholders << QStringLiteral(":v%1").arg(i);
    }
    // The server tells a new row's code only when asked for it.
    Query query(connection,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                    .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')),
                         server ? Engine::returningKey(table) : QString()));
    // Bound in a second pass because the query needs its full text first; placeholders[i] keeps
    // each value with its column.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bind(placeholders[i], values[i].second);
    if (!query.exec())
        return -1;
    // The returning clause makes the insert answer with a row, whose first cell is the code; no
    // row counts as a failure.
    if (server)
        return query.next() ? query.raw().value(0).toLongLong() : -1;
    return query.lastInsertId();
}

// Returns how many rows were changed, or -1 on failure; 0 is not an error but a key no row has. A
// null key matches nothing, because "= NULL" is never true in SQL. As in insert(), values must
// hold at least one pair.
int update(const Connection &connection, const QString &table, const Values &values,
           const std::pair<QString, QVariant> &key)
{
    QStringList assignments;
    for (qsizetype i = 0; i < values.size(); ++i)
        assignments
            << QStringLiteral("%1 = :v%2").arg(Engine::quoted(connection, values[i].first)).arg(i);
    Query query(connection, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                                .arg(table, assignments.join(QStringLiteral(", ")),
                                     Engine::quoted(connection, key.first)));
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bind(QStringLiteral(":v%1").arg(i), values[i].second);
    // The key's placeholder cannot clash with the values', which are all a "v" and a number, even
    // when the key column is also among those being set.
    query.bind(QStringLiteral(":key"), key.second);
    if (!query.exec())
        return -1;
    return query.numRowsAffected();
}

} // namespace Sql
