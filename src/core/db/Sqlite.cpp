/*
 * Puts Qt types and self-closing statements over the SQLite C calls. A statement made by prepare()
 * gets its parameters from bind(), the caller steps it, and value() reads the row it stands on.
 * execute() covers SQL that needs neither parameters nor rows.
 */
#include "core/db/Sqlite.h"

namespace Sqlite {

QString errorText(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

Statement prepare(sqlite3 *handle, const QByteArray &sql, QString *error)
{
    sqlite3_stmt *raw = nullptr;
    // No tail pointer is passed, so only the first statement in the text is compiled. Blank text
    // or a lone comment gives SQLITE_OK with a null statement, and `error` stays untouched.
    const int status =
        sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (status != SQLITE_OK) {
        if (error)
            *error = errorText(handle);
        return nullptr;
    }
    return statement;
}

bool execute(sqlite3 *handle, const char *sql, QString *error)
{
    char *message = nullptr;
    // The first failing statement stops the rest; those before it stay done unless the caller
    // rolls back.
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    return false;
}

bool bind(sqlite3_stmt *statement, int position, const QVariant &value, Other other)
{
    // The exact type decides: a qlonglong binds as an integer, while a plain int goes to the
    // default branch.
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray bytes = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this block ends.
        return sqlite3_bind_text(statement, position, bytes.constData(),
                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, position, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return other == Other::Null && sqlite3_bind_null(statement, position) == SQLITE_OK;
    }
}

QVariant value(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return {static_cast<qlonglong>(sqlite3_column_int64(statement, column))};
    case SQLITE_FLOAT:
        return {sqlite3_column_double(statement, column)};
    case SQLITE_TEXT:
        // Passing the byte count keeps text that has a zero byte inside whole.
        return {QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column))};
    case SQLITE_BLOB:
        return {QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                           sqlite3_column_bytes(statement, column))};
    default:
        return {};
    }
}

} // namespace Sqlite
