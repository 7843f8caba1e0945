#include "core/safety/Export.h"

#include "core/Files.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/ServerSchema.h"
#include "core/db/Sqlite.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/db/columns/LoginColumns.h"
#include "core/db/columns/PrescriptionColumns.h"
#include "core/db/columns/UserColumns.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

// A cell of bytes (an attached file) is no text a CSV cell holds sensibly: the bytes go into a
// file of their own in a folder named after the table, beside its CSV file, named by the row's
// code and the column ("Allegati/12_contenuto"), and the cell holds that relative name. False
// with error set.
bool writeBytes(const QString &csvPath, const QString &table, const QString &code,
                const QString &column, const QByteArray &bytes, QByteArray &cell, QString &error)
{
    const QDir folder = QFileInfo(csvPath).dir();
    const QString name = QStringLiteral("%1/%2_%3").arg(table, code, column);
    if (!Files::makePrivateFolder(folder.filePath(table))) {
        error = QStringLiteral("la cartella %1 non si può creare")
                    .arg(QDir::toNativeSeparators(folder.filePath(table)));
        return false;
    }
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString path = folder.filePath(name);
        error = Files::isFull(path) ? Files::fullText(path)
                                    : QStringLiteral("il file %1 non si può scrivere")
                                          .arg(QDir::toNativeSeparators(path));
        return false;
    }
    Files::tighten(folder.filePath(name));
    cell = Export::csvField(name.toUtf8());
    return true;
}

// A column no export carries: the prescriptions' PIN, which lets anyone collect the drugs at a
// pharmacy, and the people's password hashes, which the login's table never gave either.
bool isSecret(const QString &table, const QString &column)
{
    const auto is = [&](QLatin1StringView secretTable, QLatin1StringView secretColumn) {
        return table.compare(secretTable, Qt::CaseInsensitive) == 0 &&
               column.compare(secretColumn, Qt::CaseInsensitive) == 0;
    };
    return is(PrescriptionColumns::Table, PrescriptionColumns::Pin) ||
           is(UserColumns::Table, UserColumns::Hash);
}

// A CSV file written whole or not at all: every write is checked (a full disk takes no byte and
// says so only there), and a failure leaves no file behind.
class CsvFile
{
public:
    explicit CsvFile(const QString &path) : m_file(path) {}

    // Unbuffered, so that a block the disk refuses fails at its write: the lines are gathered
    // here in blocks instead.
    bool open()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail();
        return !m_failed;
    }
    bool write(const QByteArray &line)
    {
        m_block += line;
        return m_block.size() < BlockSize || writeBlock();
    }
    void cancel() { m_file.cancelWriting(); }
    bool commit()
    {
        if (!m_failed)
            writeBlock();
        if (m_failed) {
            m_file.cancelWriting();
            return false;
        }
        if (!m_file.commit())
            fail();
        return !m_failed;
    }
    // Why the file was not written, in Italian.
    QString error() const { return m_error; }
    bool diskFull() const { return m_diskFull; }

private:
    static constexpr qsizetype BlockSize = qsizetype{64} * 1024;

    bool writeBlock()
    {
        if (!m_failed && m_file.write(m_block) != m_block.size())
            fail();
        m_block.clear();
        return !m_failed;
    }

    void fail()
    {
        m_failed = true;
        m_diskFull = Files::isFull(m_file.fileName());
        m_error = m_diskFull ? Files::fullText(m_file.fileName())
                             : QStringLiteral("il file %1 non si può scrivere")
                                   .arg(QDir::toNativeSeparators(m_file.fileName()));
    }

    QSaveFile m_file;
    QByteArray m_block;
    bool m_failed = false;
    bool m_diskFull = false;
    QString m_error;
};

// Writes one table; the number of rows, or -1 with error set (and diskFull when the file could
// not be written for a full disk).
qint64 writeTable(sqlite3 *handle, const QString &table, const QString &path, QString &error,
                  bool &diskFull)
{
    const QByteArray sql =
        "SELECT * FROM \"" + table.toUtf8().replace("\"", "\"\"") + "\" ORDER BY rowid";
    Sqlite::Statement statement = Sqlite::prepare(handle, sql);
    // A table without rowid has no such column to order by.
    if (!statement)
        statement = Sqlite::prepare(handle, sql.left(sql.indexOf(" ORDER BY")), &error);
    if (!statement)
        return -1;
    sqlite3_stmt *raw = statement.get();

    CsvFile file(path);
    if (!file.open()) {
        error = file.error();
        diskFull = file.diskFull();
        return -1;
    }
    const int columns = sqlite3_column_count(raw);
    QList<int> written;
    for (int i = 0; i < columns; ++i) {
        if (!isSecret(table, QString::fromUtf8(sqlite3_column_name(raw, i))))
            written << i;
    }
    QByteArray line;
    for (const int i : written) {
        if (!line.isEmpty())
            line += ',';
        line += Export::csvField(QByteArray(sqlite3_column_name(raw, i)));
    }
    file.write(line + "\r\n");
    qint64 rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        line.clear();
        for (const int i : written) {
            if (i != written.first())
                line += ',';
            if (sqlite3_column_type(raw, i) == SQLITE_NULL)
                continue;
            if (sqlite3_column_type(raw, i) == SQLITE_BLOB) {
                QByteArray cell;
                if (!writeBytes(path, table, Sqlite::value(raw, 0).toString(),
                                QString::fromUtf8(sqlite3_column_name(raw, i)),
                                Sqlite::value(raw, i).toByteArray(), cell, error)) {
                    file.cancel();
                    diskFull = Files::isFull(path);
                    return -1;
                }
                line += cell;
                continue;
            }
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
            line += Export::csvField(QByteArray(text, sqlite3_column_bytes(raw, i)));
        }
        if (!file.write(line + "\r\n"))
            break;
        ++rows;
    }
    if (step != SQLITE_DONE && step != SQLITE_ROW) {
        error = Sqlite::errorText(handle);
        file.cancel();
        return -1;
    }
    if (!file.commit()) {
        error = file.error();
        diskFull = file.diskFull();
        return -1;
    }
    Files::tighten(path);
    return rows;
}

// A number with a fraction as SQLite writes it as text ("%!.15g"): 15 significant digits and
// always a decimal point, so that 122 reads "122.0" and 0.1 + 0.2 reads "0.3".
QByteArray sqliteReal(double value)
{
    // The longest result has 22 characters, as in -1.23456789012345e-308, so 40 leaves room for it
    // and the closing zero.
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
    QByteArray text(buffer.data());
    // Infinities and NaN carry no decimal point either; without this test inf would go on to
    // become "inf.0".
    if (text.contains('.') || text.contains("inf") || text.contains("nan"))
        return text;
    // The point belongs before the exponent: 1e20 is printed as "1e+20" and leaves as "1.0e+20".
    const qsizetype exponent = text.indexOf('e');
    if (exponent < 0)
        return text + ".0";
    return text.insert(exponent, ".0");
}

// Writes one table of the server, its columns named and ordered as in the file's layout, its
// rows in storing order; the number of rows, or -1 with error set.
qint64 writeServerTable(QSqlDatabase &db, const Schema::Table &table, const QString &path,
                        QString &error, bool &diskFull)
{
    QList<Schema::Column> shown;
    for (const Schema::Column &column : table.columns) {
        if (!isSecret(table.name, column.name))
            shown << column;
    }
    QStringList names;
    for (const Schema::Column &column : shown)
        names << QLatin1Char('"') + ServerSchema::folded(column.name) + QLatin1Char('"');
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(names.join(QLatin1Char(',')), ServerSchema::folded(table.name),
                             ServerSchema::keyColumn(table)))) {
        error = Engine::explained(query.lastError()).databaseText();
        return -1;
    }
    CsvFile file(path);
    if (!file.open()) {
        error = file.error();
        diskFull = file.diskFull();
        return -1;
    }
    QByteArray line;
    for (const Schema::Column &column : shown) {
        if (!line.isEmpty())
            line += ',';
        line += Export::csvField(column.name.toUtf8());
    }
    file.write(line + "\r\n");
    qint64 rows = 0;
    const auto columns = static_cast<int>(shown.size());
    while (query.next()) {
        line.clear();
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += ',';
            const QVariant value = query.value(i);
            if (value.isNull())
                continue;
            if (value.typeId() == QMetaType::QByteArray) {
                QByteArray cell;
                if (!writeBytes(path, table.name, query.value(0).toString(), shown[i].name,
                                value.toByteArray(), cell, error)) {
                    file.cancel();
                    diskFull = Files::isFull(path);
                    return -1;
                }
                line += cell;
                continue;
            }
            line += value.typeId() == QMetaType::Double
                        ? sqliteReal(value.toDouble())
                        : Export::csvField(value.toString().toUtf8());
        }
        if (!file.write(line + "\r\n"))
            break;
        ++rows;
    }
    if (query.lastError().isValid()) {
        error = Engine::explained(query.lastError()).databaseText();
        file.cancel();
        return -1;
    }
    if (!file.commit()) {
        error = file.error();
        diskFull = file.diskFull();
        return -1;
    }
    Files::tighten(path);
    return rows;
}

// A full disk ends the export at the table it could not take: the files before it are whole and
// listed, the others would be refused alike.
QString fullDiskText(const QString &folder, const QString &table)
{
    return QStringLiteral("Esportazione non riuscita: %1, e il file %2.csv non è stato scritto. "
                          "Liberare spazio o scegliere un'altra cartella, poi riprovare: il "
                          "database non è stato toccato.")
        .arg(Files::fullText(folder), table);
}

} // namespace

namespace Export {

// Looking at single bytes is enough: the four characters are ASCII, and UTF-8 does not use ASCII
// bytes inside a longer character. The text Via Roma, 3 "bis" becomes "Via Roma, 3 ""bis""", while
// Via Roma 3 comes back unchanged.
QByteArray csvField(const QByteArray &utf8)
{
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
        return utf8;
    return '"' + QByteArray(utf8).replace("\"", "\"\"") + '"';
}

Result toCsv(const QString &folder, const QString &database)
{
    Result result;
    if (!QFileInfo(database).isFile()) {
        result.error = QStringLiteral("Il database %1 non esiste: non c'è nulla da esportare.")
                           .arg(QDir::toNativeSeparators(database));
        return result;
    }
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("La cartella %1 non si può creare: controllare il percorso e "
                                      "i permessi.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    sqlite3 *raw = nullptr;
    const int status =
        sqlite3_open_v2(QFile::encodeName(DatabaseFile::readingName(database)).constData(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const Sqlite::Handle handle(raw);
    if (status != SQLITE_OK) {
        result.error = QStringLiteral("Il database %1 non si può aprire (%2).")
                           .arg(QDir::toNativeSeparators(database), Sqlite::errorText(raw));
        return result;
    }
    sqlite3_busy_timeout(raw, 5000);
    // One read transaction: every file shows the same moment of the database.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);

    // Every table but the invoice list's kept totals, the login and the layout's revision, which
    // the program keeps for itself.
    QStringList tables;
    const QByteArray listing =
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite\\_%' ESCAPE '\\' AND name NOT IN ('%1', '%2', '%3') ORDER BY "
                       "rowid")
            .arg(InvoiceTotalColumns::Table, LoginColumns::Table,
                 QLatin1String(Schema::RevisionTable))
            .toUtf8();
    if (const Sqlite::Statement list = Sqlite::prepare(raw, listing)) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(list.get())) == SQLITE_ROW)
            tables << Sqlite::value(list.get(), 0).toString();
        if (step != SQLITE_DONE)
            tables.clear();
    }
    if (tables.isEmpty()) {
        result.error =
            Files::isFull(database)
                ? QStringLiteral("Le tabelle del database %1 non si possono leggere: %2 (SQLite "
                                 "non può scrivere accanto al database nemmeno per leggerlo). "
                                 "Liberare spazio, poi riprovare.")
                      .arg(QDir::toNativeSeparators(database), Files::fullText(database))
                : QStringLiteral("Le tabelle del database %1 non si possono leggere (%2).")
                      .arg(QDir::toNativeSeparators(database), Sqlite::errorText(raw));
        return result;
    }

    QStringList failed;
    for (const QString &table : tables) {
        const QString path = QDir(folder).filePath(table + QStringLiteral(".csv"));
        QString error;
        bool diskFull = false;
        const qint64 rows = writeTable(raw, table, path, error, diskFull);
        if (diskFull) {
            result.error = fullDiskText(folder, table);
            return result;
        }
        if (rows < 0) {
            failed << QStringLiteral("%1 (%2)").arg(table, error);
            continue;
        }
        result.files
            << QStringLiteral("%1: %2 righe").arg(QDir::toNativeSeparators(path)).arg(rows);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    if (!failed.isEmpty()) {
        result.error = QStringLiteral("Non è stato possibile esportare: %1. Se il database è "
                                      "danneggiato, esportare l'ultima copia di sicurezza.")
                           .arg(failed.join(QStringLiteral("; ")));
        return result;
    }
    result.ok = true;
    return result;
}

Result serverToCsv(const QString &folder)
{
    Result result;
    if (!Files::makePrivateFolder(folder)) {
        result.error = QStringLiteral("La cartella %1 non si può creare: controllare il percorso e "
                                      "i permessi.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const Connection connection;
    if (!connection.isOpen()) {
        result.error = DatabaseFile::failure(connection).databaseText();
        return result;
    }
    QSqlDatabase db = connection.database();
    QSqlQuery transaction(db);
    // One snapshot: every file shows the same moment of the database.
    if (!transaction.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) {
        result.error = Engine::explained(transaction.lastError()).databaseText();
        return result;
    }
    QStringList failed;
    for (const Schema::Table &table : Schema::declaredTables()) {
        const QString path = QDir(folder).filePath(table.name + QStringLiteral(".csv"));
        QString error;
        bool diskFull = false;
        const qint64 rows = writeServerTable(db, table, path, error, diskFull);
        if (diskFull) {
            transaction.exec(QStringLiteral("ROLLBACK"));
            result.error = fullDiskText(folder, table.name);
            return result;
        }
        if (rows < 0) {
            failed << QStringLiteral("%1 (%2)").arg(table.name, error);
            continue;
        }
        result.files
            << QStringLiteral("%1: %2 righe").arg(QDir::toNativeSeparators(path)).arg(rows);
    }
    transaction.exec(QStringLiteral("COMMIT"));
    if (!failed.isEmpty()) {
        result.error = QStringLiteral("Non è stato possibile esportare: %1.")
                           .arg(failed.join(QStringLiteral("; ")));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace Export
