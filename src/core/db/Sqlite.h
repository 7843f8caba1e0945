#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

// The SQLite C calls that the backups, the export and the import share, in one place: the
// SQLite's error text, statements and connections that close themselves, binding a Qt value
// and reading a column back. Qt's driver does the rest.
namespace Sqlite {

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct Close
{
    void operator()(sqlite3 *handle) const { sqlite3_close(handle); }
};
using Handle = std::unique_ptr<sqlite3, Close>;

// The handle's last error, as SQLite words it.
QString errorText(sqlite3 *handle);

// The statement, or null with SQLite's error in `error`.
Statement prepare(sqlite3 *handle, const QByteArray &sql, QString *error = nullptr);

// Runs statements that return no rows; false with SQLite's message in `error`.
bool execute(sqlite3 *handle, const char *sql, QString *error);

// What binding does with a value that is not an integer, a real or a text.
enum class Other { Null, Refused };
// Binds the value at the 1-based position: integers and reals as themselves, texts as UTF-8.
// False when SQLite refuses it, or when the value is of another type and `other` is Refused.
bool bind(sqlite3_stmt *statement, int position, const QVariant &value, Other other = Other::Null);

// The column of the current row as Qt reads it: integer, real, text, bytes or null.
QVariant value(sqlite3_stmt *statement, int column);

} // namespace Sqlite
