#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

// The tables the program needs, declared once as CREATE statements in Schema.cpp, and the
// numbered steps that bring a database to the layout's revision (SchemaSteps.h). A new database
// gets every table; an older one runs the steps after its revision, each in one transaction; a
// database of a later revision than this program knows is not written.
namespace Schema {
// The layout's number written before revisions were counted (PRAGMA user_version on the file,
// the table zampalog_versione on a server): the older programs read it, so the first step still
// writes it.
inline constexpr int Version = 2;
// The one-row table that keeps the database's revision and the version of Zampalog that wrote
// it. The program's own: no export or copy carries it (a copy gets the copying program's).
inline constexpr auto RevisionTable = "zampalog_revisione";

struct Outcome
{
    bool ok = false;
    // Set when a table cannot be brought up to date (the file was left untouched).
    QString problem;
    // Set when the database itself failed (locked, read-only, damaged...).
    QSqlError error;
    // Set when the database's revision is later than this program's: the version of Zampalog
    // that wrote it. Nothing was written.
    QString newerVersion;
    [[nodiscard]] bool newer() const { return !newerVersion.isEmpty(); }
};

// Creates the tables of a new database file and upgrades an older one; a current one is only
// read.
Outcome upgrade(QSqlDatabase &db);

// The database's revision and the version of Zampalog that wrote it: revision 0 (and no
// version) for a database from before revisions were counted. False with the error when it
// cannot be read.
struct Stored
{
    int revision = 0;
    QString version;
    bool kept = false; // the database has the revision's table
};
bool readRevision(QSqlDatabase &db, Stored &stored, QSqlError &error);
// The version of Zampalog that a database of a later revision than this program's needs; empty
// when the program knows the revision.
QString newerVersion(const Stored &stored);
// What the user is told of a database of a later revision (a file's path or a server's
// address): which version of Zampalog it needs.
QString newerText(const QString &where, const QString &newerVersion);
// Why such a database is only read, for the messages of the refused writes ("il database è stato
// aggiornato da Zampalog 1.2, più recente di questa versione (1.0)"), and whether a reason is one.
QString newerReason(const QString &newerVersion);
bool isNewerReason(const QString &reason);

// The inspection, the first step: the statements that bring an engine's tables to the declared
// layout, in order, or the reason they cannot be brought to it.
struct Plan
{
    int version = 0; // Version as the database holds it
    QStringList statements;
    QString problem;
    [[nodiscard]] bool needed() const { return version < Version || !statements.isEmpty(); }
};

// One engine's part of an upgrade, which upgradeWith() (SchemaSteps.h) drives the same way on
// every engine.
struct Upgrade
{
    bool server = false;
    std::function<bool(QSqlDatabase &, Plan &, QSqlError &)> plan; // the inspection, only reading
    QString begin;                                                 // starts the transaction
    QString lock; // run right after begin, when not empty
    std::function<QStringList(int version)> writeVersion;
};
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

// The CREATE statement of the clinic's own data, DatiStudio (one of the declared tables; on a
// server ServerSchema::createStatement() writes it in PostgreSQL's words).
QString clinicDataTable();
} // namespace Schema
