#pragma once

#include "core/db/Schema.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;
struct pg_conn;

// The program's tables on a PostgreSQL server: the layout declared for SQLite in Schema.cpp,
// written in PostgreSQL's words. Codes are 64-bit identity columns, money a double, text and
// dates text as on SQLite. Text compares without regard to letter case, accented capitals
// included, through the collation zampalog_nocase (ICU, built into Debian's server), so a plain
// "=" or ORDER BY behaves as SQLite's NOCASE and uses the column's index. A table without a
// code of its own gets a hidden identity column "rowid", the storing order SQLite keeps.
namespace ServerSchema {

inline constexpr auto CollationName = "zampalog_nocase";

// The server's part of Schema::upgrade(): the inspection of its catalogue, each step's
// transaction under an advisory lock, the version older programs read in zampalog_versione.
const Schema::Upgrade &upgradeOnServer();

// True when the database's revision is this program's: one read, no catalogue. False as well
// when there is no revision table or it cannot be read.
bool isCurrent(QSqlDatabase &db);
// The same asked of a session straight, in one round trip: false as well when the session does
// not answer (the server ended it).
bool isCurrent(pg_conn *session);

// A statement of the SQLite layout in PostgreSQL's words.
QString translated(const QString &sqliteStatement);
// The CREATE TABLE statement of a declared table.
QString createStatement(const Schema::Table &table);
// True when the table gets the hidden "rowid" column.
bool hasRowid(const Schema::Table &table);
// The column that a new row's code is read from.
QString keyColumn(const Schema::Table &table);
// The statement with every quoted name written as folded() keeps it, so that "Importo_chirurgia"
// and Importo_chirurgia name the same column on the server as they do on SQLite.
QString namesFolded(const QString &sql);
// The statement with every ORDER BY on a text column ordering as SQLite's NOCASE does: plain
// letters without regard to case, every other character after them by its code ("ÈRCOLI" after
// "Zeta"), rather than by the server's collation, which puts È next to E; and missing values
// first, as SQLite puts them.
QString orderFolded(const QString &sql);
// The value the server orders a column by, as orderFolded() writes it: the NOCASE key of a text
// column, the column itself otherwise. The column is written as the statement writes it.
QString orderTerm(const QString &column);
// A statement written for SQLite as the server runs it: namesFolded(), then orderFolded().
QString statement(const QString &sqliteStatement);
// A name as the server keeps it: the program writes plain names unquoted, which the server folds
// to lower case, and names with accented letters ("Età") quoted, which keep their case.
QString folded(const QString &name);

} // namespace ServerSchema
