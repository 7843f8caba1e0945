// The SQLite library, for the calls the program makes past Qt's driver (copies, the export, the
// import, long lists), loaded when first used rather than before the login window
// (core/LateLibraries.h). Qt's driver links the same library: loading it by name finds the
// copy already loaded, if any, so both work on the same connections.

#include "core/LateLibraries.h"

#include <sqlite3.h>

// One definition per function: the same name and declaration as the library's header.
#define LATE_SQLITE(name, ...) LATE_CALL("libsqlite3.so.0", name, __VA_ARGS__)

extern "C" {

// The definition carries the library's own name, so the program's calls to it land here and are
// forwarded. The macro has to return the result itself, since the body has no return statement;
// the same holds for the functions below that give a value.
int sqlite3_open(const char *filename, sqlite3 **ppDb)
{
    LATE_SQLITE(sqlite3_open, filename, ppDb);
}

int sqlite3_open_v2(const char *filename, sqlite3 **ppDb, int flags, const char *zVfs)
{
    LATE_SQLITE(sqlite3_open_v2, filename, ppDb, flags, zVfs);
}

int sqlite3_close(sqlite3 *db)
{
    LATE_SQLITE(sqlite3_close, db);
}

int sqlite3_busy_timeout(sqlite3 *db, int ms)
{
    LATE_SQLITE(sqlite3_busy_timeout, db, ms);
}

int sqlite3_get_autocommit(sqlite3 *db)
{
    LATE_SQLITE(sqlite3_get_autocommit, db);
}

// A collation belongs to the one connection it is registered on, so each connection that needs it
// takes its own call.
int sqlite3_create_collation(sqlite3 *db, const char *zName, int eTextRep, void *pArg,
                             int (*xCompare)(void *, int, const void *, int, const void *))
{
    LATE_SQLITE(sqlite3_create_collation, db, zName, eTextRep, pArg, xCompare);
}

// A message left in errmsg belongs to the caller, who releases it with sqlite3_free() below.
int sqlite3_exec(sqlite3 *db, const char *sql, int (*callback)(void *, int, char **, char **),
                 void *argument, char **errmsg)
{
    LATE_SQLITE(sqlite3_exec, db, sql, callback, argument, errmsg);
}

int sqlite3_table_column_metadata(sqlite3 *db, const char *zDbName, const char *zTableName,
                                  const char *zColumnName, char const **pzDataType,
                                  char const **pzCollSeq, int *pNotNull, int *pPrimaryKey,
                                  int *pAutoinc)
{
    LATE_SQLITE(sqlite3_table_column_metadata, db, zDbName, zTableName, zColumnName, pzDataType,
                pzCollSeq, pNotNull, pPrimaryKey, pAutoinc);
}

int sqlite3_errcode(sqlite3 *db)
{
    LATE_SQLITE(sqlite3_errcode, db);
}

// The text belongs to the connection and a later call on it may overwrite it, so copy it before
// going on.
const char *sqlite3_errmsg(sqlite3 *db)
{
    LATE_SQLITE(sqlite3_errmsg, db);
}

const char *sqlite3_errstr(int code)
{
    LATE_SQLITE(sqlite3_errstr, code);
}

void sqlite3_free(void *memory)
{
    LATE_SQLITE(sqlite3_free, memory);
}

int sqlite3_prepare_v2(sqlite3 *db, const char *zSql, int nByte, sqlite3_stmt **ppStmt,
                       const char **pzTail)
{
    LATE_SQLITE(sqlite3_prepare_v2, db, zSql, nByte, ppStmt, pzTail);
}

sqlite3_stmt *sqlite3_next_stmt(sqlite3 *pDb, sqlite3_stmt *pStmt)
{
    LATE_SQLITE(sqlite3_next_stmt, pDb, pStmt);
}

int sqlite3_step(sqlite3_stmt *statement)
{
    LATE_SQLITE(sqlite3_step, statement);
}

int sqlite3_reset(sqlite3_stmt *pStmt)
{
    LATE_SQLITE(sqlite3_reset, pStmt);
}

int sqlite3_finalize(sqlite3_stmt *pStmt)
{
    LATE_SQLITE(sqlite3_finalize, pStmt);
}

int sqlite3_stmt_busy(sqlite3_stmt *statement)
{
    LATE_SQLITE(sqlite3_stmt_busy, statement);
}

// Parameter indexes start at 1 in the bind functions, whereas the column value functions below
// count from 0.
int sqlite3_bind_double(sqlite3_stmt *statement, int index, double value)
{
    LATE_SQLITE(sqlite3_bind_double, statement, index, value);
}

int sqlite3_bind_int(sqlite3_stmt *statement, int index, int value)
{
    LATE_SQLITE(sqlite3_bind_int, statement, index, value);
}

int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value)
{
    LATE_SQLITE(sqlite3_bind_int64, statement, index, value);
}

int sqlite3_bind_null(sqlite3_stmt *statement, int index)
{
    LATE_SQLITE(sqlite3_bind_null, statement, index);
}

// Zero means that the statement has no parameter of that name, which callers can use to skip it.
int sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *zName)
{
    LATE_SQLITE(sqlite3_bind_parameter_index, statement, zName);
}

// The length is in bytes, not characters; the destructor argument decides whether SQLite copies
// the text or relies on the caller's memory staying valid.
int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int length,
                      void (*destructor)(void *))
{
    LATE_SQLITE(sqlite3_bind_text, statement, index, text, length, destructor);
}

int sqlite3_column_count(sqlite3_stmt *pStmt)
{
    LATE_SQLITE(sqlite3_column_count, pStmt);
}

const char *sqlite3_column_name(sqlite3_stmt *statement, int N)
{
    LATE_SQLITE(sqlite3_column_name, statement, N);
}

int sqlite3_column_type(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_type, statement, iCol);
}

const void *sqlite3_column_blob(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_blob, statement, iCol);
}

// Ask for the text or blob first and its size second: a conversion made by the first can change
// the byte count.
int sqlite3_column_bytes(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_bytes, statement, iCol);
}

double sqlite3_column_double(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_double, statement, iCol);
}

int sqlite3_column_int(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_int, statement, iCol);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_int64, statement, iCol);
}

// Null for an SQL NULL; the pointer lasts until the statement is stepped, reset or finalized, or
// the value is converted.
const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int iCol)
{
    LATE_SQLITE(sqlite3_column_text, statement, iCol);
}

// Must be called even after a failed step, since it is what releases the backup object.
int sqlite3_backup_finish(sqlite3_backup *p)
{
    LATE_SQLITE(sqlite3_backup_finish, p);
}

// On failure it gives null and leaves the error in the destination connection, not in the source.
sqlite3_backup *sqlite3_backup_init(sqlite3 *pDest, const char *zDestName, sqlite3 *pSource,
                                    const char *zSourceName)
{
    LATE_SQLITE(sqlite3_backup_init, pDest, zDestName, pSource, zSourceName);
}

// SQLITE_OK means pages remain and SQLITE_DONE that the copy is complete; a negative nPage copies
// all that remain in one call.
int sqlite3_backup_step(sqlite3_backup *p, int nPage)
{
    LATE_SQLITE(sqlite3_backup_step, p, nPage);
}

} // extern "C"
