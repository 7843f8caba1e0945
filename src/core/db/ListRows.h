#pragma once

#include "core/db/ListBlocks.h"
#include "core/db/ListLoaders.h"
#include "core/db/TextRows.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Connection;

// What a long list reads: the rows of one table, some columns as text, in one order.
struct ListQuery
{
    QString table;
    // The cells of a row, in the list's order of columns.
    QStringList columns;
    // The order of the rows, first column first, all ascending. The last column is unique for
    // the table (the row's code), so that every row has exactly one place.
    QStringList order;
    // Turns a column's stored value into its text; none for a column shown as stored.
    std::vector<std::function<QString(const QVariant &)>> texts = {};
    // The rows listed, when not every row: a condition with named placeholders, and their
    // values.
    QString where = {};
    QList<std::pair<QString, QVariant>> values = {};
};

// The rows of a long list, read when they are looked at. The list shows them from the last to
// the first (shown row 0 is the last row of the query's order), as every list of the program.
//
// Why this way: a list of a million clients opens at once and costs only what was looked at.
// When the list is filled only the rows are counted; the cells are read by blocks of
// Sizes::blockRows when someone asks for one of their cells, and at most Sizes::keptBlocks blocks
// stay in memory (the farthest from the one asked for is dropped first). A block next to one
// already read continues from its neighbour's last key (the query's order reversed, ties broken by
// the code, LIMIT: the engine goes straight to the place through the index); a block far from every
// block in memory, such as the end of the list, is read with OFFSET from the nearer end.
//
// The count and every block are read in one read transaction on a connection of the list's
// own, held while the list lives: the file's write-ahead log (on a PostgreSQL server, a
// REPEATABLE READ transaction of the list's own session) keeps that picture of the table for the
// list while other connections save, so the list never shows a row twice, loses one or changes
// its length under the user. Writers are not held up by it. Without a write-ahead log (a read
// would block every save) the rows are read whole at once, as before. On the server a block is
// read through the same statements, the text columns of the order compared and sorted by their
// NOCASE key (ServerSchema::orderTerm), as the server's other lists are.
//
// The blocks in memory are a ListBlocks, which knows nothing of the engine; the engine's part
// (the picture of the table, names, running the statements) is the list's ListLoader.
class ListRows
{
public:
    struct Sizes
    {
        qsizetype blockRows = 256;
        std::size_t keptBlocks = 32;
        // A list of this many rows or fewer is read whole at once.
        qsizetype wholeUpTo = 2048;
    };

    ~ListRows();
    ListRows(const ListRows &) = delete;
    ListRows &operator=(const ListRows &) = delete;

    // Counts the rows and keeps the picture of the table; nullptr after reporting a failure.
    static std::unique_ptr<ListRows> open(const ListQuery &query, const Sizes &sizes);
    static std::unique_ptr<ListRows> open(const ListQuery &query) { return open(query, Sizes()); }
    // Rows already read, shown as they are.
    static std::unique_ptr<ListRows> whole(TextRows rows);

    qsizetype size() const { return m_size; }
    // A cell of a shown row (0 is the top line, the query's last row).
    QString cell(qsizetype shownRow, qsizetype column) const;
    QStringList row(qsizetype shownRow) const;
    // Reads these columns of every row, in the query's order, from the same picture of the
    // table as the list's rows (for the totals a screen shows under a list). False after
    // reporting a failure.
    bool eachRow(const QStringList &columns,
                 const std::function<void(const QVariantList &)> &addRow) const;
    // The list's own connection, in the list's picture of the table while it reads on demand
    // (nullptr for rows read beforehand).
    const Connection *connection() const { return m_connection.get(); }
    // True when only some blocks are in memory at a time.
    bool onDemand() const { return m_onDemand; }
    // The blocks in memory now.
    std::size_t keptBlocks() const { return m_blocks.size(); }

private:
    ListRows();

    bool countRows();
    QString name(const QString &column) const;
    QString statement(const QString &where, bool backwards, qsizetype limit,
                      qsizetype offset) const;
    QString afterKey(bool backwards) const;
    bool readWhole();
    bool readRows(const QString &sql, const QVariantList &key, ListBlock &block) const;
    const ListBlock *block(qsizetype index) const;
    bool read(qsizetype index, ListBlock &block) const;

    ListQuery m_query;
    Sizes m_sizes;
    std::unique_ptr<Connection> m_connection;
    // Reads the rows from the connection's engine; none for rows read beforehand.
    std::unique_ptr<ListLoader> m_loader;
    qsizetype m_size = 0;
    bool m_onDemand = false;
    mutable bool m_failed = false;
    // The blocks in memory, the only part that changes as the list is looked at.
    mutable ListBlocks m_blocks;
};
