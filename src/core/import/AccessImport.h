#pragma once

#include "core/import/AccessSource.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// Brings the previous program's Access file into a new Zampalog database. The whole import is one
// transaction into a temporary file beside the target, renamed into place only after the commit
// and a check; a failure, or the process being killed, leaves no database behind.
namespace AccessImport {

// How a column of the clinic's tables is stored here.
enum class Kind {
    Code,    // a row's own code (INTEGER PRIMARY KEY): a whole number, never empty
    Integer, // a whole number
    Amount,  // a decimal amount (REAL)
    Text,    // text; a date is text in the short form "dd/mm/yy"
};

// One cell converted for its column: the value to bind, or an Italian reason it cannot be.
struct Converted
{
    QVariant value; // a null QVariant stores NULL
    QString error;  // empty when the cell converts
};

// Converts a cell of the Access type `accessType` ("Text", "Long Integer", "Currency",
// "DateTime"...), as AccessReader yields it, into the stored form of a column of `kind`.
Converted convert(const QString &accessType, Kind kind, const std::optional<QString> &cell);

// The rows of one of the clinic's tables, once the import has run.
struct TableSummary
{
    QString table;
    qint64 declared = -1; // rows the Access file declares, -1 when it cannot tell
    qint64 read = 0;
    qint64 written = 0;
    QStringList missingColumns; // the table's columns the file lacks: left empty
    QStringList skippedColumns; // the file's columns this program does not keep
};

struct Result
{
    bool ok = false;
    QString error; // Italian; names the table, the row and the column where one is to blame
    std::vector<TableSummary> tables;
    QStringList skippedTables; // tables of the file that are not the clinic's
    QString backup;            // the verified copy of the database that --replace replaced
    QString reportPath;        // the text report written beside the new database
};

struct Options
{
    bool replace = false; // write over an existing database, after a verified copy of it
    // Called now and then while a table is read: its name, rows read so far, rows declared
    // (-1 when unknown).
    std::function<void(const QString &table, qint64 done, qint64 total)> progress;
};

// Imports `source` into a new database at `target`.
Result run(AccessSource &source, const QString &target, const Options &options = {});

// The lines of the summary: one per table, rows read and written, then the skipped tables.
QStringList summaryLines(const Result &result);

} // namespace AccessImport
