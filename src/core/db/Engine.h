#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
class QSqlDatabase;
class QSqlDriver;

// Which database the program works on. Without an address it is the SQLite file in the working
// directory, as for a single desk. An address, from the environment variable ZAMPALOG_DATABASE
// or from the settings file's key "database/indirizzo", names a PostgreSQL server that several
// desks share:
//
//     postgresql://utente@server.studio:5432/zampalog
//     postgresql://utente@%2Fvar%2Frun%2Fpostgresql/zampalog      (Unix socket folder)
//     postgresql://utente@/zampalog?host=/var/run/postgresql
//
// The password is never part of the address: it comes from the key "database/password" of the
// settings file, used only while the file is readable by its owner alone, or from ~/.pgpass,
// which the PostgreSQL client library reads by itself.
namespace Engine {

inline constexpr auto AddressVariable = "ZAMPALOG_DATABASE";
// How long a change to the tables themselves (an upgrade, a restore) waits for the desks that
// read them (a long list holds its tables while it is open) before it gives up and says so:
// meanwhile every other desk's reads of those tables would queue behind it.
inline constexpr int LockWaitMilliseconds = 5000;

struct Server
{
    QString host; // a name, an address, or a Unix socket folder (starts with '/')
    int port = 5432;
    QString user;
    QString database;
    QString password;

    // "utente@server:5432/zampalog": what messages show, never the password.
    QString shown() const;
};

// The address in use: the environment's, else the settings file's; empty for the SQLite file.
QString address();

// Reads a postgresql:// address. std::nullopt with the reason in Italian when it cannot be read.
std::optional<Server> parse(const QString &address, QString *problem = nullptr);

// True when the program works on a PostgreSQL server.
bool isServer();
// True when the connection (or its driver) is one to a PostgreSQL server.
bool isServer(const QSqlDatabase &db);
bool isServer(const QSqlDriver *driver);

// The server to connect to, password included; std::nullopt with the reason in Italian when the
// address or the settings cannot be used (or, for server(), when there is no address).
std::optional<Server> server(QString *problem);
std::optional<Server> serverAt(const QString &address, QString *problem);

// Opens a QPSQL connection to the server, tables created or brought up to date. On failure,
// `failure` holds an Italian explanation followed by the server's own message.
bool openServer(QSqlDatabase &db, const Server &server, QSqlError *failure);

// Opens the connection to the server of address() (Connection's part for a server). The
// tables are checked by the first session of a run to each server; the sessions after it read
// the revision alone. A database of a later revision than this program's is opened read-only:
// readOnlyReason says why (it is empty otherwise). openServer() refuses such a database.
bool open(QSqlDatabase &db, QSqlError *failure, QString *readOnlyReason);
// Makes the next session to each server check its tables again (after a restore).
void forgetCheckedTables();

// Runs a statement that the server does not take prepared (LOCK TABLE); false after reporting
// the failure.
bool execute(const Connection &connection, const QString &sql);

// A column name quoted for the connection's engine: the server keeps names in lower case.
QString quoted(const Connection &connection, const QString &name);
// " RETURNING <code column>" for an INSERT into that table on the server.
QString returningKey(const QString &table);

// The server's failure explained in Italian (connection lost, refused, wrong password...).
QSqlError explained(const QSqlError &error, const QString &where = QString());

// True when a failure means the connection to the server is gone (server restarted, network
// down): the next statement opens it again.
bool connectionLost(const QSqlError &error);

} // namespace Engine
