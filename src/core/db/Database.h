#pragma once

#include "core/db/Failures.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// The database file, looked up by name in the working directory.
inline constexpr auto DatabaseFileName = "prova97_2.sqlite";

// One named connection to the database, released when the owner goes away. Opening it also
// creates the tables of a new file. A failure to open is reported to the user once.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    QString name() const { return m_name; }

private:
    QString m_name;
    bool m_open = false;
};

// A statement with bound values. Any failure is shown to the user in an "ERRORE" box with the
// database's message; the caller only checks the returned flag and abandons the operation.
class Query
{
public:
    Query(const Connection &connection, const QString &sql);

    Query &bind(const QString &placeholder, const QVariant &value);
    // Binds the three values that Sql::matches() expects for a placeholder.
    Query &bindMatch(const QString &placeholder, const QString &value);

    bool exec();
    bool next() { return m_query.next(); }
    QVariant value(const QString &column) const;
    // A column read as text; a missing value reads as empty text.
    QString text(const QString &column) const;
    qint64 lastInsertId() const { return m_query.lastInsertId().toLongLong(); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery &raw() { return m_query; }

private:
    // The position of a column in the result, looked up by name once per statement: long lists
    // read every column of every row by name.
    int columnIndex(const QString &column) const;

    QSqlQuery m_query;
    bool m_prepared = false;
    mutable QHash<QString, int> m_columns;
};

// Everything between construction and commit() is one unit of work; without commit() it is
// rolled back. Writers take the write lock at once, so two screens never deadlock on upgrade.
// The failures met while it is open are reported once it has ended (committed or rolled back).
// One made while another is open on the same connection joins it: a store's write that is one
// unit by itself is then a part of its caller's (its commit leaves the end to the outer one).
class Transaction
{
public:
    explicit Transaction(const Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_active = false;
    bool m_joined = false;
    std::optional<Failures::Held> m_failuresHeld;
};

namespace Sql {
using Values = QList<std::pair<QString, QVariant>>;

// Case-insensitive equality, accented letters included, that still uses the column's index:
// "(column >= :p_lo AND column < :p_hi AND column = :p COLLATE ZFOLD)". Bind with bindMatch().
QString matches(const QString &column, const QString &placeholder);
// The values bindMatch() binds for a placeholder of matches(), by name.
Values matchValues(const QString &placeholder, const QString &value, bool server);

// Reads every row of a fixed statement (one without bound values) with the given columns as
// text, in order; a missing value reads as empty text. The rows come straight from the engine,
// so a whole table of a hundred thousand rows reads quickly. False after reporting a failure.
bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              std::vector<QStringList> &rows);

// Appends one row; returns its new code, or -1 after reporting the failure.
qint64 insert(const Connection &connection, const QString &table, const Values &values);
// Changes the given columns of the rows whose `key` column holds the key's value; returns how
// many rows changed, or -1 after reporting the failure.
int update(const Connection &connection, const QString &table, const Values &values,
           const std::pair<QString, QVariant> &key);
} // namespace Sql
