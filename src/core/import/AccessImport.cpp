/*
 * Copies the clinic's tables out of an Access archive into a new SQLite database, which takes the
 * target's place only once it has been checked. The tables and columns come from the declared
 * schema, less what the archive cannot hold, and are matched to the source by name, ignoring case.
 * Rows go one at a time from the source through the cell conversion into a prepared insert, all in
 * one transaction. The first bad cell, refused row or wrong count ends the import with the target
 * still in place. The work is done in a temporary file beside the target, whose connection must be
 * closed before the file is synced and renamed.
 */
#include "core/import/AccessImport.h"

#include "core/Files.h"
#include "core/safety/Backup.h"

#include "core/Money.h"
#include "core/ShortDate.h"
#include "core/db/Schema.h"
#include "core/db/Sqlite.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/db/columns/DrugSaleColumns.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/db/columns/LoginColumns.h"
#include "core/db/columns/NoteColumns.h"
#include "core/db/columns/PatientColumns.h"
#include "core/db/columns/RecordCardColumns.h"
#include "core/db/columns/UserColumns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace AccessImport {

namespace {

// A column to fill: the name the schema declares and the kind that convert must produce for it.
struct Column
{
    QString name;
    Kind kind;
    bool required = false; // the import is refused when the file lacks it
};

// Filled once by clinic() and not changed after, since the mappings keep pointers to its columns.
struct Table
{
    QString name;
    std::vector<Column> columns;
};

// What the clinic's Access archive holds: its tables, in the order they are imported, and for
// each the columns the import cannot do without beyond the row's code and those this program
// added later, which the archive never had.
struct ArchiveTable
{
    QLatin1StringView name;
    // Compared with the schema's names; a name listed here makes the column required even when the
    // schema allows null.
    std::initializer_list<QLatin1StringView> required;
    // Dropped from the list that clinic() builds, so they are neither looked for in the source nor
    // reported as missing. The insert does not name them, and SQLite gives them their declared
    // default, or null.
    std::initializer_list<QLatin1StringView> added;
};

// The order counts: clinic() keeps it, and sourceTables returns the source's names in the same
// order, so that one index serves both lists.
const ArchiveTable archive[] = {
    {ClientColumns::Table, {}, {ClientColumns::MessageConsent}},
    {PatientColumns::Table,
     {},
     {PatientColumns::ChipImplantedOn, PatientColumns::RegisteredOn, PatientColumns::RegistryState,
      PatientColumns::Passport}},
    {InvoiceColumns::Table,
     {},
     {InvoiceColumns::VatRate, InvoiceColumns::Regime, InvoiceColumns::Stamp,
      InvoiceColumns::StampCharged}},
    {NumberingColumns::Table, {NumberingColumns::Year, NumberingColumns::Number}, {}},
    {RecordCardColumns::Table, {}, {}},
    {DrugSaleColumns::Table, {}, {}},
    {NoteColumns::Table, {}, {}},
};

// An exact comparison, letter case included: the names on both sides are those of the program's
// own schema, not the source's.
bool listed(std::initializer_list<QLatin1StringView> names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](QLatin1StringView listed) { return name == listed; });
}

// How a declared column is stored: its row's code, a whole number, an amount or text.
Kind kindOf(const Schema::Column &column)
{
    // Tested before the type, because a key declared INTEGER would otherwise count as a plain
    // whole number and an empty one would pass as null. In an INTEGER PRIMARY KEY, SQLite would
    // then make up a code of its own.
    if (column.primaryKey)
        return Kind::Code;
    if (column.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return Kind::Integer;
    if (column.type.compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
        return Kind::Amount;
    // Every other declared type ends here. Dates have no kind of their own: convert writes them as
    // text.
    return Kind::Text;
}

// The clinic's tables and columns as Schema declares them, less what the archive never had.
const std::vector<Table> &clinic()
{
    // Built at the first call and kept until the program ends, so the pointers that Mapping holds
    // to these columns stay valid.
    static const std::vector<Table> tables = [] {
        std::vector<Table> result;
        const QList<Schema::Table> &declared = Schema::declaredTables();
        for (const ArchiveTable &from : archive) {
            const auto table = std::find_if(
                declared.cbegin(), declared.cend(),
                [&from](const Schema::Table &table) { return table.name == from.name; });
            // A name in the list above that the schema does not declare is a mistake in the
            // program, not in the user's file, so it ends the program instead of returning an
            // error.
            if (table == declared.cend())
                qFatal("The archive's table %s is not declared", from.name.data());
            Table imported{table->name, {}};
            for (const Schema::Column &column : table->columns) {
                if (listed(from.added, column.name))
                    continue;
                // Required means the key, a column declared NOT NULL, or one listed for the table.
                // sourceTables refuses the file when it lacks one of these, before anything is
                // written.
                imported.columns.push_back(
                    {column.name, kindOf(column),
                     column.primaryKey || column.notNull || listed(from.required, column.name)});
            }
            result.push_back(std::move(imported));
        }
        return result;
    }();
    return tables;
}

// The families of Access types that are read alike. Unsupported takes every type name that
// accessKind does not know.
enum class AccessKind { Text, Boolean, Integer, Decimal, Date, Unsupported };

// Sorts a type's name without regard to case or outer spaces: " Long Integer" gives Integer. A new
// type name must be added here, or convert refuses every cell of its columns.
AccessKind accessKind(const QString &type)
{
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("text") || t == QLatin1String("memo/hyperlink") ||
        t == QLatin1String("memo") || t == QLatin1String("replication id"))
        return AccessKind::Text;
    if (t == QLatin1String("boolean"))
        return AccessKind::Boolean;
    if (t == QLatin1String("byte") || t == QLatin1String("integer") ||
        t == QLatin1String("long integer"))
        return AccessKind::Integer;
    if (t == QLatin1String("currency") || t == QLatin1String("single") ||
        t == QLatin1String("double") || t == QLatin1String("numeric"))
        return AccessKind::Decimal;
    if (t == QLatin1String("datetime"))
        return AccessKind::Date;
    return AccessKind::Unsupported;
}

// Pairs the reason with a null value. Callers must test the reason and not the value, since an
// empty cell also gives a null value and is no failure.
Converted failed(const QString &reason)
{
    return {QVariant(), reason};
}

// Keeps messages short: a text of 50 characters shows its first 40 and an ellipsis, one of 40 is
// shown whole.
QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text.size() > 40 ? text.left(40) + QStringLiteral("…")
                                                       : text);
}

// A decimal written by mdbtools: a point, no thousands separator, perhaps an exponent.
std::optional<double> decimalOf(const QString &text)
{
    bool ok = false;
    // The C locale is used so that the desk's own settings cannot change how the point is read.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // A text such as "inf" or "nan" can be read as a double, so the result must also be finite.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number typed in a text column: a decimal comma as the clinic types it, or a point.
std::optional<double> typedNumber(const QString &text)
{
    // The order matters for a text that both readings would accept: that of Money::parse wins, and
    // the point is tried only when it finds no number.
    if (const std::optional<double> comma = Money::parse(text))
        return comma;
    return decimalOf(text);
}

std::optional<qint64> wholeOf(double value)
{
    // The limit, 9.0e15, lies just under 2^53 (9007199254740992), so every whole number within it
    // is exact in a double and fits a qint64. 12.0 gives 12; 12.5 and 1.0e16 give nothing. Nothing
    // is rounded.
    if (std::trunc(value) != value || std::fabs(value) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// The day of mdb-export's "yyyy-MM-dd HH:mm:ss", read by position: a date parser that consults
// the time zone costs more than the rest of a row.
QDate dayOf(const QString &text)
{
    const QString t = text.trimmed();
    // Compiled once and reused for every date cell. The time is optional and is dropped; anything
    // else after the day makes the whole text unreadable.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})( \d{2}:\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch match = form.match(t);
    if (!match.hasMatch())
        return {};
    // The form checks digits alone, so a 30 February matches and gives an invalid QDate. The
    // caller must test isValid, which covers this and the text that does not match.
    return {match.capturedView(1).toInt(), match.capturedView(2).toInt(),
            match.capturedView(3).toInt()};
}

QString plainLineBreaks(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        // The pairs go first: if single returns were replaced before them, each "\r\n" would
        // become two line breaks. "a\r\nb" gives "a\nb".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

} // namespace

// Chooses by the Access type first and by the column's kind second. There are three results: a
// value; null without an error, for an empty cell; null with an error, which makes the caller give
// up the import.
Converted convert(const QString &accessType, Kind kind, const std::optional<QString> &cell)
{
    const AccessKind from = accessKind(accessType);
    // Tested before the cell itself, so a mapped column of such a type is refused at the table's
    // first row even if its cells are all empty.
    if (from == AccessKind::Unsupported)
        return failed(
            QStringLiteral("il tipo Access %1 non si può importare").arg(quoted(accessType)));
    // No cell at all is Access's null. It stays null in every kind but a code, without which the
    // row could not be identified.
    if (!cell) {
        if (kind == Kind::Code)
            return failed(QStringLiteral("il codice manca"));
        return {};
    }
    const QString &text = *cell;

    switch (from) {
    case AccessKind::Text:
        // Text is kept as typed, outer spaces and empty strings included; only the line breaks
        // change.
        if (kind == Kind::Text)
            return {plainLineBreaks(text), {}};
        // A blank text bound for a column of numbers means no value, so it becomes null and not
        // zero. For a code it counts as missing.
        if (text.trimmed().isEmpty()) {
            if (kind == Kind::Code)
                return failed(QStringLiteral("il codice manca"));
            return {};
        }
        if (kind == Kind::Amount) {
            if (const std::optional<double> value = typedNumber(text))
                return {*value, {}};
            return failed(QStringLiteral("%1 non è un importo").arg(quoted(text)));
        } else {
            // Reached by whole numbers and codes. Only digits with an optional sign pass: " 42 "
            // gives 42, while "42,0" is refused and not rounded.
            bool ok = false;
            const qint64 value = text.trimmed().toLongLong(&ok);
            if (!ok)
                return failed(QStringLiteral("%1 non è un numero intero").arg(quoted(text)));
            return {value, {}};
        }
    case AccessKind::Boolean: {
        const QString t = text.trimmed().toLower();
        // Access keeps Yes as -1, so that is accepted beside 1 and "true".
        const bool truth =
            t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("-1");
        // Any other word is an error: taking it as No would change the data unnoticed.
        if (!truth && t != QLatin1String("0") && t != QLatin1String("false"))
            return failed(QStringLiteral("%1 non è un valore Sì/No").arg(quoted(text)));
        if (kind == Kind::Text)
            return {truth ? QStringLiteral("1") : QStringLiteral("0"), {}};
        if (kind == Kind::Amount)
            return {truth ? 1.0 : 0.0, {}};
        // Whole numbers and codes both end here, as 1 or 0.
        return {truth ? qint64(1) : qint64(0), {}};
    }
    case AccessKind::Integer: {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok)
            return failed(QStringLiteral("%1 non è un numero intero").arg(quoted(text)));
        // The text is made from the number read, not copied, so "007" in an integer cell is stored
        // as "7".
        if (kind == Kind::Text)
            return {QString::number(value), {}};
        if (kind == Kind::Amount)
            return {static_cast<double>(value), {}};
        return {value, {}};
    }
    case AccessKind::Decimal: {
        const std::optional<double> value = decimalOf(text);
        if (!value)
            return failed(QStringLiteral("%1 non è un numero").arg(quoted(text)));
        // Money::text writes the number here, so the stored text is the program's own form and not
        // the digits of the export.
        if (kind == Kind::Text)
            return {Money::text(*value), {}};
        if (kind == Kind::Amount)
            return {*value, {}};
        // A decimal may fill a column of whole numbers only when it loses nothing: "3.0000" gives
        // 3, "3.5" is refused.
        if (const std::optional<qint64> whole = wholeOf(*value))
            return {*whole, {}};
        return failed(QStringLiteral("%1 non è un numero intero").arg(quoted(text)));
    }
    case AccessKind::Date: {
        // mdbtools writes a day it cannot convert (before 1900 or after the year 2700) as day 0.
        const QDate day = dayOf(text);
        // The import stops here instead of storing an empty date, and the message sends the user
        // to correct the archive.
        if (!day.isValid())
            return failed(QStringLiteral("la data %1 non è leggibile (correggerla nel file Access)")
                              .arg(quoted(text)));
        // Tested after the day, so an unreadable date is reported as such whatever column it was
        // meant for.
        if (kind != Kind::Text)
            return failed(QStringLiteral("una data non può stare in una colonna di numeri"));
        return {ShortDate::format(day), {}};
    }
    // Such types have already been turned away at the top; the case lets the switch name every
    // kind.
    case AccessKind::Unsupported:
        break;
    }
    return failed(QStringLiteral("il tipo Access %1 non si può importare").arg(quoted(accessType)));
}

namespace {

// The pieces of the new file's name.
struct TargetFiles
{
    QString target;    // the database to create
    QString temporary; // where the import writes; renamed to `target` at the end
    QString report;    // the text report beside it
};

// run builds the temporary file's name on this prefix and removeStaleTemporaries searches by it,
// so both must take it from here. For a target "studio.db" it is "studio.db.importazione-", and
// the process number and ".tmp" follow.
QString temporaryPrefix(const QFileInfo &target)
{
    return target.fileName() + QStringLiteral(".importazione-");
}

// Temporary files of imports that were interrupted (killed, power lost): their process is gone.
void removeStaleTemporaries(const QFileInfo &target)
{
    const QDir dir = target.absoluteDir();
    const QString prefix = temporaryPrefix(target);
    // The trailing wildcard also catches the files SQLite leaves beside a database, such as one
    // ending in ".tmp-journal".
    const QStringList entries =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QString rest = entry.mid(prefix.size());
        bool ok = false;
        // The process number is what stands before the first point: "4321.tmp-journal" gives 4321.
        const qint64 pid = rest.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        // A name without a positive number there was not made by an import, so the file is left
        // alone.
        if (!ok || pid <= 0)
            continue;
        // A file bearing this process's own number is removed too: it was left by an earlier
        // process that had the same number, since run calls this before it creates its own file.
        if (pid != QCoreApplication::applicationPid() && Files::processAlive(pid))
            continue; // another import is running now
        QFile::remove(dir.filePath(entry));
    }
}

// Takes the old database out of WAL mode, which needs it closed everywhere else: a database in
// use is never replaced, and no stale -wal file is left to meet the new one.
bool releaseOldDatabase(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    // Opened for reading and writing without the flag that creates a file, so a wrong path fails
    // instead of leaving an empty database there.
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        char *message = nullptr;
        ok =
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) == SQLITE_OK;
        sqlite3_free(message);
        sqlite3_stmt *mode = nullptr;
        if (ok && sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
            sqlite3_step(mode) == SQLITE_ROW)
            ok = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "delete") ==
                 0;
        // The statement must be finalized before the close, which SQLite refuses while one is
        // pending. Finalizing a null statement does nothing.
        sqlite3_finalize(mode);
    }
    // Runs after a failed open too, because SQLite usually hands out a handle even then, and it
    // has to be released.
    sqlite3_close(db);
    if (!ok)
        *error = QStringLiteral("Il database %1 è in uso: chiudere Zampalog su ogni computer e "
                                "riprovare.")
                     .arg(QFileInfo(path).fileName());
    return ok;
}

// A named Qt connection to the temporary file, for the schema; released with the object.
class TargetConnection
{
public:
    explicit TargetConnection(const QString &path)
    {
        // Qt's connection names are shared by the whole process, and adding one that exists
        // replaces it. The counter gives each object its own name, also across threads.
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("zampalog-import-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    ~TargetConnection()
    {
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns that the
            // connection is still in use if a copy of it is alive at that point.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Not copyable, since the destructor of a copy would close and remove a connection still in
    // use.
    TargetConnection(const TargetConnection &) = delete;
    TargetConnection &operator=(const TargetConnection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // Lends the SQLite handle beneath the Qt connection, so that the raw inserts and the schema
    // work on one and the same connection. It belongs to Qt: the caller must not close it, nor use
    // it after this object is gone.
    sqlite3 *handle() const
    {
        const QVariant handle = database().driver()->handle();
        // The type's name is checked before the cast, since another driver would hold a different
        // kind of handle. Null means there is none to use.
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return nullptr;
        // The variant holds the pointer itself, so its data is the address of a pointer and needs
        // one more step.
        return *static_cast<sqlite3 *const *>(handle.data());
    }

private:
    QString m_name;
    bool m_open = false;
};

// Says where a problem lies in terms the user can look up. Rows count from 1, in the order the
// source gives them.
QString where(const QString &table, qint64 row, const QString &column)
{
    return QStringLiteral("Tabella %1, riga %2, colonna %3").arg(table).arg(row).arg(column);
}

// Where a column of the clinic's table is found in the source.
struct Mapping
{
    // Points into the list kept by clinic(), so it must not outlive it.
    const Column *column;
    // The position of the cell in each AccessRow, counted from 0 in the order of the source's
    // columns.
    int sourceIndex;
    QString accessType;
    // The name as the source spells it, used in messages so that the user finds the column in the
    // Access file.
    QString sourceName;
};

// The clinic's columns the source has, in the table's order; the summary names those it lacks
// and those of its own that are left out.
std::vector<Mapping> mapColumns(const Table &table, const std::vector<AccessColumn> &sourceColumns,
                                TableSummary &summary)
{
    std::vector<Mapping> mappings;
    for (const Column &column : table.columns) {
        const QString name = column.name;
        int found = -1;
        // Stops at the first match, so of two source columns that differ only in case the first is
        // taken.
        for (int i = 0; i < static_cast<int>(sourceColumns.size()) && found < 0; ++i) {
            if (sourceColumns[static_cast<size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        // The column stays out of the insert, so its rows get the declared default or null. Only
        // columns that are not required can be missing here, as sourceTables has checked the
        // others.
        if (found < 0) {
            summary.missingColumns << name;
            continue;
        }
        const AccessColumn &from = sourceColumns[static_cast<size_t>(found)];
        mappings.push_back({&column, found, from.type, from.name});
    }
    for (const AccessColumn &from : sourceColumns) {
        bool kept = false;
        // Compared with the columns of clinic(), not with the whole schema: a source column named
        // like one this program added later is reported as left out.
        for (const Column &column : table.columns)
            kept = kept || from.name.compare(column.name, Qt::CaseInsensitive) == 0;
        if (!kept)
            summary.skippedColumns << from.name;
    }
    return mappings;
}

// The insert of one row of the mapped columns.
Sqlite::Statement prepareInsert(sqlite3 *db, const QString &tableName,
                                const std::vector<Mapping> &mappings, QString *error)
{
    QStringList names;
    QStringList marks;
    // The marks follow the order of the mappings, and writeRow binds by that same order; the two
    // must stay in step.
    for (const Mapping &mapping : mappings) {
        names << QLatin1Char('"') + mapping.column->name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tableName, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
            .toUtf8();
    QString message;
    Sqlite::Statement insert = Sqlite::prepare(db, sql, &message);
    // An empty statement is returned as well, and the caller must test it before use.
    if (!insert)
        *error = QStringLiteral("Tabella %1: %2").arg(tableName, message);
    return insert;
}

// Why the insert of a row failed, naming the row and its key columns.
QString insertFailure(const QString &tableName, qint64 row, const std::vector<Mapping> &mappings,
                      int step, const QString &message)
{
    QStringList keys;
    for (const Mapping &mapping : mappings) {
        // The required columns stand for the row's key in the message, since SQLite does not say
        // which cell caused the failure.
        if (mapping.column->required)
            keys << mapping.sourceName;
    }
    const QString column = keys.isEmpty() ? QStringLiteral("-") : keys.join(QLatin1String(", "));
    QString reason = message;
    // The low byte holds the primary code whatever the extended one: 1555, a repeated primary key,
    // is 6 × 256 + 19, and 19 is SQLITE_CONSTRAINT.
    if ((step & 0xff) == SQLITE_CONSTRAINT) // Qt turns on the extended codes
        reason = mappings.front().column->kind == Kind::Code
                     ? QStringLiteral("il codice è già in un'altra riga")
                     : QStringLiteral("la fattura di quell'anno con quel numero è già in "
                                      "un'altra riga");
    return where(tableName, row, column) + QStringLiteral(": ") + reason + QLatin1Char('.');
}

// Converts and writes one row; false with `rowError` set.
bool writeRow(sqlite3 *db, sqlite3_stmt *insert, const QString &tableName,
              const std::vector<Mapping> &mappings, const AccessRow &row, qint64 number,
              QString *rowError)
{
    // Stops at the first cell that cannot be converted, before the insert runs, so the row is not
    // written in part.
    for (size_t i = 0; i < mappings.size(); ++i) {
        const Mapping &mapping = mappings[i];
        // Relies on the source giving each row a cell for every column it listed, in the same
        // order.
        const std::optional<QString> &cell = row[static_cast<size_t>(mapping.sourceIndex)];
        const Converted converted = convert(mapping.accessType, mapping.column->kind, cell);
        if (!converted.error.isEmpty()) {
            *rowError = where(tableName, number, mapping.sourceName) + QStringLiteral(": ") +
                        converted.error + QLatin1Char('.');
            return false;
        }
        // SQLite counts parameters from 1. Every parameter is bound again for each row, null
        // included, because a reset keeps the old values and the previous row's would show
        // through.
        Sqlite::bind(insert, static_cast<int>(i) + 1, converted.value);
    }
    const int step = sqlite3_step(insert);
    // Read before the reset, while the connection's last error is still that of this insert.
    const QString message = Sqlite::errorText(db);
    // Done after a failure too: a statement that has been stepped cannot be bound again until it
    // is reset.
    sqlite3_reset(insert);
    if (step != SQLITE_DONE) {
        *rowError = insertFailure(tableName, number, mappings, step, message);
        return false;
    }
    return true;
}

// Reads one of the clinic's tables from the source and writes it. The caller holds the
// transaction.
bool importTable(AccessSource &source, sqlite3 *db, const Table &table, const QString &sourceName,
                 const Options &options, TableSummary &summary, QString *error)
{
    const QString tableName = table.name;
    const std::vector<Mapping> mappings = mapColumns(table, source.columns(sourceName), summary);
    const Sqlite::Statement insert = prepareInsert(db, tableName, mappings, error);
    if (!insert)
        return false;

    // A negative count means that the source does not know it; the comparison at the end is then
    // left out.
    summary.declared = source.rowCount(sourceName);
    if (options.progress)
        options.progress(tableName, 0, summary.declared);
    QString rowError;
    const auto write = [&](const AccessRow &row) {
        // Counted before the row is written, so the first row is number 1 and a refused row is
        // named by its own number.
        ++summary.read;
        if (!writeRow(db, insert.get(), tableName, mappings, row, summary.read, &rowError))
            return false;
        ++summary.written;
        // Reported once every 1000 rows, so that the callback does not slow down the import; the
        // calls before and after the loop give the first and last figures.
        if (options.progress && summary.read % 1000 == 0)
            options.progress(tableName, summary.read, summary.declared);
        return true;
    };
    QString readError;
    const bool complete = source.readRows(sourceName, write, &readError);
    // Tested before the outcome of the reading, so that a refused row is reported with its own
    // reason and not as a reading that broke off.
    if (!rowError.isEmpty()) {
        *error = rowError;
        return false;
    }
    if (!complete) {
        *error = QStringLiteral("Tabella %1, dopo la riga %2: %3")
                     .arg(tableName)
                     .arg(summary.read)
                     .arg(readError);
        return false;
    }
    if (options.progress)
        options.progress(tableName, summary.read, summary.declared);
    // Catches a reading that ended early without an error: with 1200 rows declared and 1187 read
    // the import fails, though every row read was written.
    if (summary.declared >= 0 && summary.declared != summary.read) {
        *error = QStringLiteral("Tabella %1: lette %2 righe, ma il file ne dichiara %3.")
                     .arg(tableName)
                     .arg(summary.read)
                     .arg(summary.declared);
        return false;
    }
    return true;
}

// Gives the name as the source spells it, which is the one to pass back to the source, or an empty
// string when there is no such table.
QString found(const QStringList &tables, const QString &name)
{
    for (const QString &table : tables) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return {};
}

bool writeReport(const QString &path, const QStringList &lines, QString *error)
{
    // QSaveFile writes aside and renames at the commit, so a failure leaves an earlier report
    // whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // A failed write also makes the commit fail, so this one test covers both.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The clinic's own data (DatiStudio) and its people (Utenti) are none of the archive's: those
// of the database the import replaces go on in the new one. Nothing to do for a database
// without them.
bool carryClinicData(sqlite3 *handle, const QString &previous, QString *error)
{
    // Prepares and runs one statement, with at most one value bound; a null string means there is
    // none to bind. The statement is released on return, so nothing holds the attached database
    // afterwards.
    const auto step = [handle, error](const QByteArray &sql, const QString &value = QString()) {
        const Sqlite::Statement statement = Sqlite::prepare(handle, sql, error);
        if (!statement || (!value.isNull() && !Sqlite::bind(statement.get(), 1, value)))
            return false;
        int done = SQLITE_ROW;
        // Runs the statement to its end and drops whatever rows it returns, since a statement
        // stopped at a row has not finished.
        while ((done = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (done != SQLITE_DONE) {
            *error = Sqlite::errorText(handle);
            return false;
        }
        return true;
    };
    // The path is bound as a value, so quotes in a folder's name need no care. This runs before
    // the import's transaction is begun.
    if (!step("ATTACH DATABASE ? AS precedente", previous))
        return false;
    // The people who log in go on too, and an earlier database's one login, which the first
    // opening makes the first of them.
    namespace User = UserColumns;
    // Columns are named one by one on both sides of the copy, so their order in the old database
    // does not matter.
    const QList<std::pair<QString, QStringList>> kept{
        {ClinicColumns::Table, {ClinicColumns::Key, ClinicColumns::Value}},
        {User::Table,
         {User::Code, User::Name, User::Hash, User::FullName, User::Role, User::Active,
          User::CreatedAt, User::LastLogin, User::FailedAttempts, User::LockedUntil,
          User::MustChange}},
        {LoginColumns::Table, {LoginColumns::Row, LoginColumns::User, LoginColumns::Hash}},
    };
    bool carried = true;
    for (const auto &[name, names] : kept) {
        const QByteArray table = name.toUtf8();
        const QByteArray columns = names.join(QStringLiteral(", ")).toUtf8();
        // After the first failure the remaining tables are not tried, and the error keeps the
        // reason of that failure.
        carried = carried &&
                  step("INSERT INTO main." + table + " (" + columns + ") SELECT " + columns +
                           " FROM precedente." + table +
                           " WHERE EXISTS (SELECT 1 FROM precedente.sqlite_master WHERE type = "
                           "'table' AND name = ? COLLATE NOCASE)",
                       name);
    }
    QString ignored;
    // Detached whatever the outcome, with a message of its own so that the reason of a failed copy
    // is not overwritten. The old database must be free again when it is replaced.
    Sqlite::execute(handle, "DETACH DATABASE precedente", &ignored);
    return carried;
}

// Everything between the checks and the rename; the temporary file is the caller's to remove.
// `previous` is the database the import replaces, if any.
bool importInto(AccessSource &source, const QString &temporary, const QStringList &sourceNames,
                const Options &options, const QString &previous, Result &result)
{
    // Lives as long as this function: every return closes the connection, and only then may the
    // caller sync, rename or remove the file.
    const TargetConnection connection(temporary);
    // Declared after the connection so that it is destroyed before it, as removing a Qt connection
    // requires; the same holds for the queries below.
    QSqlDatabase db = connection.database();
    sqlite3 *handle = connection.isOpen() ? connection.handle() : nullptr;
    if (!handle) {
        result.error =
            QStringLiteral("Impossibile creare il nuovo database: %1").arg(db.lastError().text());
        return false;
    }
    // The file is not the database until it is renamed: a crash costs only the temporary file,
    // so the writes skip the disk flushes, and one fsync follows the commit.
    QString message;
    // With the journal in memory an interrupted write cannot be undone from disk, which is
    // acceptable only while the file is still a temporary one.
    if (!Sqlite::execute(handle, "PRAGMA synchronous=OFF", &message) ||
        !Sqlite::execute(handle, "PRAGMA journal_mode=MEMORY", &message) || !Schema::ensure(db)) {
        if (message.isEmpty())
            message = db.lastError().text();
        result.error = QStringLiteral("Impossibile creare il nuovo database: %1").arg(message);
        return false;
    }
    if (!previous.isEmpty() && !carryClinicData(handle, previous, &message)) {
        result.error = QStringLiteral("Impossibile riprendere i dati dello studio dal database "
                                      "%1: %2")
                           .arg(previous, message);
        return false;
    }
    // One transaction holds all the tables: a failure in the last undoes the first, and the many
    // inserts share a single commit.
    if (!Sqlite::execute(handle, "BEGIN IMMEDIATE", &message)) {
        result.error = QStringLiteral("Impossibile creare il nuovo database: %1").arg(message);
        return false;
    }
    // The same index takes the table from clinic() and its source name from sourceNames.
    for (size_t i = 0; i < clinic().size(); ++i) {
        TableSummary summary;
        summary.table = clinic()[i].name;
        const bool ok =
            importTable(source, handle, clinic()[i], sourceNames[static_cast<qsizetype>(i)],
                        options, summary, &result.error);
        // Kept before the outcome is tested, so the figures of the table that failed reach the
        // caller as well.
        result.tables.push_back(summary);
        if (!ok) {
            // Its own message goes to the local variable, and the error that explains the failure
            // stays in the result.
            Sqlite::execute(handle, "ROLLBACK", &message);
            return false;
        }
    }
    if (!Sqlite::execute(handle, "COMMIT", &message)) {
        result.error = QStringLiteral("Impossibile completare l'importazione: %1").arg(message);
        return false;
    }

    // The check: every table holds the rows written, and the file is sound.
    for (const TableSummary &summary : result.tables) {
        QSqlQuery count(db);
        // The count can equal the rows written because the file was new and these tables started
        // empty.
        if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(summary.table)) ||
            !count.next() || count.value(0).toLongLong() != summary.written ||
            summary.read != summary.written) {
            result.error = QStringLiteral("Verifica non superata: la tabella %1 non contiene le "
                                          "%2 righe lette.")
                               .arg(summary.table)
                               .arg(summary.read);
            return false;
        }
    }
    QSqlQuery check(db);
    // Looks through the file's structure and gives the single row "ok" when it finds nothing
    // wrong; any other first row is put in the message.
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        result.error =
            QStringLiteral("Verifica non superata: il nuovo database non è integro (%1).")
                .arg(check.value(0).toString());
        return false;
    }
    return true;
}

} // namespace

namespace {

// The source's name of each of the clinic's tables, in their order; nothing, with the error
// in `result`, when the file lacks a table or a required column. Tables of its own are listed
// as left out.
std::optional<QStringList> sourceTables(AccessSource &source, Result &result)
{
    const QStringList available = source.tables();
    QStringList sourceNames;
    QStringList missing;
    for (const Table &table : clinic()) {
        const QString name = found(available, table.name);
        if (name.isEmpty())
            missing << table.name;
        // Added even when empty, to keep the list in step with clinic(). Such a list is not
        // returned, as the test below refuses the file.
        sourceNames << name;
    }
    if (!missing.isEmpty()) {
        result.error = missing.size() == 1
                           ? QStringLiteral("Il file non è un archivio della clinica: manca la "
                                            "tabella %1.")
                                 .arg(missing.first())
                           : QStringLiteral("Il file non è un archivio della clinica: mancano le "
                                            "tabelle %1.")
                                 .arg(missing.join(QLatin1String(", ")));
        return std::nullopt;
    }
    for (const QString &table : available) {
        // An exact comparison suffices, since both lists carry the source's own spelling.
        if (!sourceNames.contains(table))
            result.skippedTables << table;
    }
    for (qsizetype i = 0; i < sourceNames.size(); ++i) {
        const Table &table = clinic()[static_cast<size_t>(i)];
        const std::vector<AccessColumn> columns = source.columns(sourceNames[i]);
        for (const Column &column : table.columns) {
            // An optional column may be absent: it is only noted in the table's summary later on.
            if (!column.required)
                continue;
            bool present = false;
            for (const AccessColumn &from : columns)
                present = present || from.name.compare(column.name, Qt::CaseInsensitive) == 0;
            if (!present) {
                result.error = QStringLiteral("La tabella %1 del file non ha la colonna %2: "
                                              "l'archivio non si può importare.")
                                   .arg(sourceNames[i], column.name);
                return std::nullopt;
            }
        }
    }
    return sourceNames;
}

// Puts the written temporary file in the target's place, after a verified copy of the
// database it replaces; false with the error in `result`.
bool replaceTarget(const QFileInfo &targetInfo, const QString &temporary, Result &result)
{
    const QDir folder = targetInfo.absoluteDir();
    if (targetInfo.exists()) {
        // The time in the name, to the second, keeps the copies of successive imports apart:
        // "studio.db" gives "studio-prima-dell-importazione-", the time and ".db".
        result.backup = folder.filePath(
            targetInfo.completeBaseName() + QStringLiteral("-prima-dell-importazione-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
            QLatin1Char('.') + targetInfo.suffix());
        const QString copyProblem = Backup::verifiedCopy(targetInfo.filePath(), result.backup);
        if (!copyProblem.isEmpty()) {
            // What a failed copy left behind is removed, so that it cannot be taken for a good
            // one, and the result does not name it.
            QFile::remove(result.backup);
            result.error = QStringLiteral("Impossibile fare la copia del database esistente: %1. "
                                          "Nulla è stato cambiato.")
                               .arg(copyProblem);
            result.backup.clear();
            return false;
        }
        // Comes after the copy and just before the rename: the old file is changed only when its
        // copy exists, and the import stops if another desk has it open.
        if (!releaseOldDatabase(targetInfo.filePath(), &result.error)) {
            result.backup.clear();
            return false;
        }
    }
    if (!Files::putInPlace(temporary, targetInfo.filePath())) {
        result.error = QStringLiteral("Impossibile mettere il nuovo database al suo posto: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// The report beside the new database: when, what was replaced, each table's figures.
void writeReportOf(const QFileInfo &targetInfo, Result &result)
{
    // The name does not change from one import to the next, so each report replaces the last:
    // "studio.db" gives "studio-importazione.txt".
    result.reportPath = targetInfo.absoluteDir().filePath(targetInfo.completeBaseName() +
                                                          QStringLiteral("-importazione.txt"));
    QStringList report;
    report << QStringLiteral("Importazione dell'archivio Access del %1")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
           << QStringLiteral("Nuovo database: %1").arg(targetInfo.filePath());
    if (!result.backup.isEmpty())
        report << QStringLiteral("Copia verificata del database precedente: %1").arg(result.backup);
    report << QString() << summaryLines(result);
    QString reportError;
    if (!writeReport(result.reportPath, report, &reportError)) {
        // The database is in place and sound; only the report is missing.
        result.error = QStringLiteral("Impossibile scrivere il resoconto %1: %2")
                           .arg(result.reportPath, reportError);
        // Cleared so that the caller does not point to a report that was not written. The result
        // stays ok with an error set, and the caller must look at both.
        result.reportPath.clear();
    }
}

} // namespace

// Makes all the checks that need no writing first, then fills the temporary file, then replaces
// the target. Unless ok is set in the result, the new database is not in place.
Result run(AccessSource &source, const QString &target, const Options &options)
{
    Result result;
    // Made absolute once, so every path derived from it names the same folder.
    const QFileInfo targetInfo(QDir::current().absoluteFilePath(target));

    // The file must hold every table of the clinic; anything else it holds is left out.
    const std::optional<QStringList> sourceNames = sourceTables(source, result);
    if (!sourceNames)
        return result;

    const QDir folder = targetInfo.absoluteDir();
    if (!folder.exists()) {
        result.error = QStringLiteral("La cartella %1 non esiste.").arg(folder.path());
        return result;
    }
    if (targetInfo.exists() && !options.replace) {
        result.error = QStringLiteral("Il database %1 esiste già: per sostituirlo aggiungere "
                                      "--replace (se ne tiene prima una copia verificata).")
                           .arg(targetInfo.filePath());
        return result;
    }
    removeStaleTemporaries(targetInfo);

    // In the target's own folder, so that the final rename stays within one file system. The
    // process number keeps apart two imports into the same target:
    // "studio.db.importazione-4321.tmp".
    const QString temporary = folder.filePath(temporaryPrefix(targetInfo) +
                                              QString::number(QCoreApplication::applicationPid()) +
                                              QStringLiteral(".tmp"));
    const auto removeTemporary = [&] {
        // SQLite may keep up to three files beside a database, and they must go with it, or a
        // later file of the same name could meet them.
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")})
            QFile::remove(temporary + suffix);
    };
    // Clears the way before writing: an existing file would be opened and added to instead of
    // created.
    removeTemporary();
    // Empty when there is no database to replace, which makes importInto skip the clinic's own
    // data.
    const QString previous = targetInfo.exists() ? targetInfo.absoluteFilePath() : QString();
    // The sync runs only after importInto has returned and closed its connection. It makes up for
    // the flushes that were turned off: renaming a file not yet on disk could cost both databases
    // in a power cut.
    if (!importInto(source, temporary, *sourceNames, options, previous, result) ||
        !Files::sync(temporary)) {
        // importInto sets its own error when it fails, so an empty one means that the sync did.
        if (result.error.isEmpty())
            result.error = QStringLiteral("Impossibile scrivere il nuovo database su disco.");
        removeTemporary();
        return result;
    }
    if (!replaceTarget(targetInfo, temporary, result)) {
        removeTemporary();
        return result;
    }
    // Set before the report is written, because a report that fails does not undo the import.
    result.ok = true;
    writeReportOf(targetInfo, result);
    return result;
}

// The same lines serve the written report and any caller that has a result.
QStringList summaryLines(const Result &result)
{
    QStringList lines;
    for (const TableSummary &table : result.tables) {
        QString line =
            QStringLiteral("%1: righe lette %2, scritte %3%4")
                .arg(table.table.leftJustified(15))
                .arg(table.read)
                .arg(table.written)
                .arg(table.read == table.written ? QStringLiteral(" (corrispondono)")
                                                 : QStringLiteral(" (NON corrispondono)"));
        lines << line;
        if (!table.missingColumns.isEmpty())
            lines << QStringLiteral("    colonne assenti nel file, lasciate vuote: %1")
                         .arg(table.missingColumns.join(QLatin1String(", ")));
        if (!table.skippedColumns.isEmpty())
            lines << QStringLiteral("    colonne del file non importate: %1")
                         .arg(table.skippedColumns.join(QLatin1String(", ")));
    }
    if (!result.skippedTables.isEmpty())
        lines << QStringLiteral("Tabelle del file non importate: %1")
                     .arg(result.skippedTables.join(QLatin1String(", ")));
    return lines;
}

} // namespace AccessImport
