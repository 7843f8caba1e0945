/*
 * Gives the program its SQLite access: connections, prepared queries, transactions and a few SQL
 * helpers. A Connection sets up the engine and the ZFOLD collation, and Query and Transaction do
 * their work only on one that is open. Engine errors go to Failures, and callers see just a false
 * or -1. Sql::textRows() goes round Qt's query classes and steps the engine itself through the
 * driver's handle.
 */
#include "core/Database.h"

#include "core/Failures.h"
#include "core/Schema.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <atomic>
#include <memory>

namespace {

// Case-insensitive comparison for the whole of Unicode, registered as ZFOLD on every connection.
// Plain ASCII is compared in place; anything else goes through Qt's case folding.
int compareFolded(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // Lengths are in bytes and the texts need not end in a null, so nothing may read past them.
    // The sign of the result gives the order.
    const auto *bytesA = static_cast<const unsigned char *>(a);
    const auto *bytesB = static_cast<const unsigned char *>(b);
    const int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i) {
        unsigned char x = bytesA[i];
        unsigned char y = bytesB[i];
        // All bytes before i were ASCII and equal, so i is a character boundary and only the rests
        // need comparing. With "CAFÉ" and "café" the first three letters match in place, then "É"
        // and "é" fold to the same text and the result is 0.
        if (x >= 0x80 || y >= 0x80) {
            const QString restA =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesA + i), lengthA - i)
                    .toCaseFolded();
            const QString restB =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesB + i), lengthB - i)
                    .toCaseFolded();
            return restA.compare(restB);
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal, so the shorter text sorts first: "Rex" against "REXA" gives -1.
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// Returns null unless the driver's handle really is a sqlite3 pointer. Qt's connection keeps
// owning it, so callers must not close it.
sqlite3 *engineOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// The engine keeps only the message of its latest call, so this must run before any other call on
// the same handle.
void reportEngineError(sqlite3 *sqlite)
{
    Failures::report(
        QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sqlite)), QSqlError::StatementError));
}

// A collation belongs to one connection and is not stored in the file, so a statement naming ZFOLD
// fails on a connection that skipped this.
bool registerCollation(const QSqlDatabase &db)
{
    sqlite3 *sqlite = engineOf(db);
    return sqlite && sqlite3_create_collation(sqlite, "ZFOLD", SQLITE_UTF8, nullptr,
                                              compareFolded) == SQLITE_OK;
}

// Qt keeps connections in a global table by name, and reusing a name would replace the earlier
// one. The atomic counter gives "zampalog-1", "zampalog-2" and so on, even across threads.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zampalog-%1").arg(++counter);
}

} // namespace

Connection::Connection() : m_name(nextConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QDir::current().filePath(QString::fromLatin1(DatabaseFileName)));
    // A statement that meets a lock held by another connection waits up to 5000 ms before it
    // fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        Failures::report(db.lastError());
        return;
    }
    QSqlQuery pragma(db);
    // The chain stops at the first failure. The collation is registered before Schema::ensure(),
    // so the schema's statements can name ZFOLD.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")) || !registerCollation(db) ||
        !Schema::ensure(db)) {
        // The failing step may leave its error in the query, in the connection or in neither, so a
        // general message comes last.
        QSqlError error = pragma.lastError();
        if (!error.isValid())
            error = db.lastError();
        if (!error.isValid())
            error = QSqlError(QString(), QStringLiteral("Impossibile preparare il database"),
                              QSqlError::ConnectionError);
        Failures::report(error);
        return;
    }
    // Set only after every step has succeeded; Query and Transaction check it before using the
    // connection.
    m_open = true;
}

Connection::~Connection()
{
    {
        // The handle must be gone before removeDatabase(), or Qt warns that the connection is
        // still in use; the inner block ends its life in time. Queries made on the connection must
        // be destroyed earlier too.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

Query::Query(const Connection &connection, const QString &sql) : m_query(connection.database())
{
    if (!connection.isOpen())
        return;
    // Forward-only results are not cached by Qt, so rows can be read just once and in order.
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(sql);
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    m_query.bindValue(placeholder, value);
    return *this;
}

// Binds the three placeholders that Sql::matches() writes. For ":n" and "Nicolò", ":n" gets the
// whole value, ":n_lo" gets "Nicol" and ":n_hi" gets "Nicol" followed by the highest code point.
// The bounds stop before "ò" because "Ò" has other bytes and would fall outside a range built on
// it.
Query &Query::bindMatch(const QString &placeholder, const QString &value)
{
    // The index is searched on the leading plain-ASCII part of the value; ZFOLD decides.
    qsizetype asciiLength = 0;
    while (asciiLength < value.size() && value.at(asciiLength).unicode() < 0x80)
        ++asciiLength;
    const QString prefix = value.left(asciiLength);
    m_query.bindValue(placeholder, value);
    m_query.bindValue(placeholder + QStringLiteral("_lo"), prefix);
    m_query.bindValue(placeholder + QStringLiteral("_hi"),
                      prefix + QStringView(QChar::fromUcs4(0x10FFFF)).toString());
    return *this;
}

bool Query::exec()
{
    // Positions remembered from an earlier run are dropped before the statement runs again.
    m_columns.clear();
    if (!m_prepared) {
        // A failed prepare is reported here, when the query is run, not in the constructor.
        if (m_query.lastError().isValid())
            Failures::report(m_query.lastError());
        return false;
    }
    if (!m_query.exec()) {
        Failures::report(m_query.lastError());
        return false;
    }
    return true;
}

// Remembers each position found, since record() builds a new description of the columns at every
// call. Unknown names are not remembered.
int Query::columnIndex(const QString &column) const
{
    const auto known = m_columns.constFind(column);
    if (known != m_columns.constEnd())
        return *known;
    const int index = static_cast<int>(m_query.record().indexOf(column));
    if (index >= 0)
        m_columns.insert(column, index);
    return index;
}

QVariant Query::value(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? m_query.value(column) : m_query.value(index);
}

QString Query::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

Transaction::Transaction(const Connection &connection) : m_db(connection.database())
{
    if (!connection.isOpen())
        return;
    QSqlQuery begin(m_db);
    // IMMEDIATE takes the write lock at once, so a conflict with another writer shows here and not
    // halfway through the changes.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        Failures::report(begin.lastError());
        return;
    }
    m_active = true;
}

Transaction::~Transaction()
{
    // Runs when commit() was not called or did not succeed, because m_active is cleared only after
    // a COMMIT that worked.
    if (m_active)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        Failures::report(commit.lastError());
        return false;
    }
    m_active = false;
    return true;
}

namespace Sql {

// For "c" and ":n" this gives "(c >= :n_lo AND c < :n_hi AND c = :n COLLATE ZFOLD)". The column is
// pasted in as SQL, so it must be a name from the code; the values must be bound with bindMatch().
QString matches(const QString &column, const QString &placeholder)
{
    return QStringLiteral("(%1 >= %2_lo AND %1 < %2_hi AND %1 = %2 COLLATE ZFOLD)")
        .arg(column, placeholder);
}

// Rows are appended to what the vector already holds, and those read before an error stay in it,
// so the caller must check the result.
bool textRows(const Connection &connection, const QString &sql, const QStringList &columns,
              std::vector<QStringList> &rows)
{
    if (!connection.isOpen())
        return false;
    sqlite3 *sqlite = engineOf(connection.database());
    if (!sqlite) {
        Failures::report(QSqlError(QString(), QStringLiteral("Database non disponibile"),
                                   QSqlError::ConnectionError));
        return false;
    }
    const QByteArray statementText = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    // The engine accepts blank text as success but yields no statement, hence the second test on
    // raw.
    if (sqlite3_prepare_v2(sqlite, statementText.constData(),
                           static_cast<int>(statementText.size()), &raw, nullptr) != SQLITE_OK ||
        !raw) {
        reportEngineError(sqlite);
        sqlite3_finalize(raw);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);

    // Each wanted column's position in the result; names ignore letter case, as in Query.
    std::vector<int> positions;
    const int available = sqlite3_column_count(raw);
    for (const QString &column : columns) {
        // The first matching column wins; -1 marks a name the result lacks, which later reads as a
        // null string.
        int found = -1;
        for (int i = 0; i < available && found < 0; ++i) {
            if (column.compare(QString::fromUtf8(sqlite3_column_name(raw, i)),
                               Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions.push_back(found);
    }

    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        QStringList row;
        row.reserve(static_cast<qsizetype>(positions.size()));
        for (const int position : positions) {
            if (position < 0 || sqlite3_column_type(raw, position) == SQLITE_NULL) {
                row.append(QString());
                continue;
            }
            // The text is asked for first because that call converts numbers to UTF-8, and the
            // byte count must be that of the converted text.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, position));
            row.append(QString::fromUtf8(text, sqlite3_column_bytes(raw, position)));
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error or a lock; only SQLITE_DONE means that all rows were read.
    if (step != SQLITE_DONE) {
        reportEngineError(sqlite);
        return false;
    }
    return true;
}

// Values for "a" and "b" give columns "a","b" and placeholders :v0,:v1, bound by position. The
// table name goes in unquoted. Returns the new row's id, or -1 after a failure.
qint64 insert(const Connection &connection, const QString &table, const Values &values)
{
    QStringList columns;
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i) {
        columns << QLatin1Char('"') + values[i].first + QLatin1Char('"');
        placeholders << QStringLiteral(":v%1").arg(i);
    }
    Query query(connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QLatin1Char(',')),
                                     placeholders.join(QLatin1Char(','))));
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bind(placeholders[i], values[i].second);
    if (!query.exec())
        return -1;
    return query.lastInsertId();
}

} // namespace Sql
