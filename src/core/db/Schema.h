#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

// The tables the program needs, declared once as CREATE statements in Schema.cpp. A new file
// gets them all; an older file gets the missing tables and columns added, in one transaction,
// before its version number is written. Adding a column or a table is an edit of the layout
// alone.
namespace Schema {
inline constexpr int Version = 2;

struct Outcome
{
    bool ok = false;
    // Set when a table cannot be brought up to date (the file was left untouched).
    QString problem;
    // Set when the database itself failed (locked, read-only, damaged...).
    QSqlError error;
};

// Creates the tables of a new database file and upgrades an older one; a current one is only
// read.
Outcome upgrade(QSqlDatabase &db);

// What an engine finds to do on its database: the statements that bring it up to date, in
// order, or the reason it cannot be brought up to date.
struct Plan
{
    int version = 0;
    QStringList statements;
    QString problem;
    [[nodiscard]] bool needed() const { return version < Version || !statements.isEmpty(); }
};

// One engine's part of an upgrade, which upgradeWith() drives the same way on every engine: plan
// (only reading), then if anything is to be done, begin, lock, plan again (another program may
// have upgraded the database meanwhile), run the statements, write the version, commit. Any
// failure rolls everything back.
struct Upgrade
{
    std::function<bool(QSqlDatabase &, Plan &, QSqlError &)> plan;
    QString begin; // starts the transaction
    QString lock;  // run right after begin, when not empty
    std::function<QStringList(int version)> writeVersion;
};
Outcome upgradeWith(QSqlDatabase &db, const Upgrade &upgrade);
bool ensure(QSqlDatabase &db);

struct Column
{
    QString name;
    QString definition; // what ALTER TABLE ... ADD COLUMN needs after the name
    bool addable = true;
    QString type;            // the declared type alone: INTEGER, REAL, TEXT
    bool primaryKey = false; // the row's own code (INTEGER PRIMARY KEY)
    bool notNull = false;
};

struct Table
{
    QString name;
    QString create;
    QList<Column> columns;
};

// The declared tables, as SQLite reads them back from their CREATE statements.
const QList<Table> &declaredTables();
// The declared CREATE INDEX statements, in order.
QStringList indexStatements();

// The names of the tables the program declares, in order.
QStringList tableNames();

// The CREATE statement of the clinic's own data, DatiStudio (one of the declared tables; on a
// server ServerSchema::createStatement() writes it in PostgreSQL's words).
QString clinicDataTable();
} // namespace Schema
