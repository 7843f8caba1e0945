#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class QSqlDatabase;
// libpq's PGconn and PGresult.
struct pg_conn;
struct pg_result;

// The PostgreSQL client library's calls for the statements the program sends past Qt's driver
// (lists, text rows, the checks of a kept session), in one place: the session behind a
// connection, answers that free themselves, the server's error as the driver reports one, the
// named values turned into the server's $1, $2... and a cell read as text or as a Qt value.
// Qt's driver does the rest.
namespace ServerSession {

struct Clear
{
    void operator()(pg_result *answer) const;
};
// The server's answer to one statement, freed when it goes.
using Answer = std::unique_ptr<pg_result, Clear>;

// The server's session behind a connection; nullptr when the connection is not to a server.
pg_conn *of(const QSqlDatabase &db);

// The server's notices (NOTICE, WARNING: "relation already exists, skipping") are not printed:
// libpq would write them, in English, on standard error. Errors still fail their statement.
void silenceNotices(pg_conn *server);

// The session is connected and stands outside any transaction, with no statement under way.
bool idle(pg_conn *server);
// A statement of the driver is still under way (its rows not all read).
bool busy(pg_conn *server);
// Asks the server with an empty statement whether the session still stands: a session the
// server ended (a restart, a cable pulled) is not known lost until it is used.
bool answers(pg_conn *server);

// A statement with named values (":name") as the server takes it: each name becomes $1, $2...
// in the order it first appears, the same name the same number; each value goes as text for the
// server to read as the column's type, a name without a value (or a null value) as NULL. Text
// between single quotes is a value, and "::" is the server's cast, not a name.
struct Numbered
{
    QString text;
    QList<QByteArray> parameters;
    // True where the parameter is NULL.
    QList<bool> missing;
};
Numbered numbered(const QString &sql, const QList<std::pair<QString, QVariant>> &values);

// Runs a statement in one round trip; the answer, or null with the failure in `error`.
Answer run(pg_conn *server, const QString &sql, QSqlError *error);
Answer run(pg_conn *server, const Numbered &statement, QSqlError *error);

// A statement sent without the driver that failed, as the driver reports one: the server's
// message and code, a connection error when the session is gone.
QSqlError failure(pg_conn *server, const pg_result *answer);

// The statement returned rows (perhaps none), rather than only doing something.
bool hasRows(const pg_result *answer);
int rowCount(const pg_result *answer);
int columnCount(const pg_result *answer);
// The position of each column in the answer, named in any letter case; -1 when absent.
std::vector<int> positions(const pg_result *answer, const QStringList &columns);

// A cell's text as the server sent it and its length in bytes; nullptr for NULL.
const char *text(const pg_result *answer, int row, int column, int *length);
// A cell as the driver gives it: whole numbers, real numbers, text; null for NULL.
QVariant value(const pg_result *answer, int row, int column);

} // namespace ServerSession
