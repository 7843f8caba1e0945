#pragma once

#include "core/db/ListBlocks.h"

#include <QList>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Connection;

// How a long list reads its rows from one engine, the SQLite file or the PostgreSQL server:
// the picture of the table held while the list lives, the names as the engine keeps them, and
// the statements ListRows writes, run with the list's named values. ListRows and its blocks
// know nothing of either engine.
class ListLoader
{
public:
    using Values = QList<std::pair<QString, QVariant>>;
    // Turns a column's stored value into its text; none for a column shown as stored.
    using Texts = std::vector<std::function<QString(const QVariant &)>>;

    virtual ~ListLoader() = default;
    ListLoader(const ListLoader &) = delete;
    ListLoader &operator=(const ListLoader &) = delete;

    // The loader of the connection's engine.
    static std::unique_ptr<ListLoader> of(const Connection &connection);

    // Begins the read that keeps the list's picture of the table. False when it cannot: with
    // failed() after a failure (to report), else because the engine cannot hold one without
    // holding up every save (the list is then read whole).
    virtual bool begin() = 0;
    virtual void end() = 0;
    bool failed() const { return m_failed; }

    // A table or column name as the engine keeps it.
    virtual QString name(const QString &column) const = 0;
    // The value a column of the order is compared and sorted by.
    virtual QString orderTerm(const QString &column) const = 0;
    // The list's condition as the engine reads it.
    virtual QString condition(const QString &where) const = 0;

    // The one number the statement counts; false on failure.
    virtual bool count(const QString &sql, const Values &values, qsizetype *counted) = 0;
    // Appends the statement's rows to the block: each row's `columns`
    // cells (through the column's text function when it has one), then the row's key of
    // `orderColumns` values, which the block's first and last key take. False on failure.
    virtual bool readRows(const QString &sql, const Values &values, const Texts &texts, int columns,
                          int orderColumns, ListBlock &block) = 0;
    // Each row of the statement as values; false after reporting a failure.
    virtual bool eachRow(const QString &sql, const Values &values, int columns,
                         const std::function<void(const QVariantList &)> &addRow) = 0;
    // The last failure, explained in Italian.
    virtual QSqlError failure() const = 0;

protected:
    explicit ListLoader(const Connection &connection) : m_connection(connection) {}

    const Connection &m_connection;
    bool m_failed = false;
};
