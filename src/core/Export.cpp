/*
 * Writes every ordinary table of an SQLite database to its own CSV file. toCsv() checks the paths,
 * opens the database read-only, lists the tables and calls writeTable() for each one, which
 * formats its values with csvField(). One table that fails does not stop the others, but the
 * result is ok only when all were written.
 */
#include "core/Export.h"

#include "core/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <memory>

namespace {

QString engineError(sqlite3 *engine)
{
    return QString::fromUtf8(sqlite3_errmsg(engine));
}

// Writes one table; the number of rows, or -1 with error set.
qint64 writeTable(sqlite3 *engine, const QString &table, const QString &path, QString &error)
{
    // Quotes in the name are doubled, so a table called a"b is read as "a""b" and stays one
    // identifier.
    const QByteArray sql =
        "SELECT * FROM \"" + table.toUtf8().replace("\"", "\"\"") + "\" ORDER BY rowid";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        // A table without rowid has no such column to order by.
        sqlite3_finalize(raw);
        raw = nullptr;
        const QByteArray plain = sql.left(sql.indexOf(" ORDER BY"));
        if (sqlite3_prepare_v2(engine, plain.constData(), -1, &raw, nullptr) != SQLITE_OK) {
            error = engineError(engine);
            sqlite3_finalize(raw);
            return -1;
        }
    }
    // Finalizes the statement on every return below, as it must be before the database is closed.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);

    // Data goes to a temporary file that replaces the target only at commit(), so an export that
    // breaks off leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return -1;
    }
    const int columns = sqlite3_column_count(raw);
    QByteArray line;
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        line += Export::csvField(QByteArray(sqlite3_column_name(raw, i)));
    }
    file.write(line + "\r\n");
    qint64 rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        line.clear();
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += ',';
            // NULL writes nothing between its commas: the values 1, NULL and x give 1,,x.
            if (sqlite3_column_type(raw, i) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
            line += Export::csvField(QByteArray(text, sqlite3_column_bytes(raw, i)));
        }
        file.write(line + "\r\n");
        ++rows;
    }
    if (step != SQLITE_DONE) {
        error = engineError(engine);
        // Without a complete read the temporary file is thrown away, so no shortened table passes
        // for a whole one.
        file.cancelWriting();
        return -1;
    }
    // commit() also fails when an earlier write() did, which is why the writes above are not
    // checked one by one.
    if (!file.commit()) {
        error = file.errorString();
        return -1;
    }
    // A replaced file hands its permissions on to the new one, so group and other access is
    // removed afterwards.
    Files::tighten(path);
    return rows;
}

} // namespace

namespace Export {

// Only fields holding a comma, a quote or a line break are wrapped: Rossi, Anna becomes "Rossi,
// Anna" and a"b becomes "a""b".
QByteArray csvField(const QByteArray &utf8)
{
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
        return utf8;
    return '"' + QByteArray(utf8).replace("\"", "\"\"") + '"';
}

Result toCsv(const QString &folder, const QString &database)
{
    Result result;
    // Checked before the folder is made, so a wrong database path leaves no empty folder behind.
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
    const int status = sqlite3_open_v2(QFile::encodeName(database).constData(), &raw,
                                       SQLITE_OPEN_READONLY, nullptr);
    // The engine usually returns a handle even when opening fails; it carries the error message
    // and must still be closed.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> engine(raw, sqlite3_close);
    if (status != SQLITE_OK) {
        result.error = QStringLiteral("Il database %1 non si può aprire (%2).")
                           .arg(QDir::toNativeSeparators(database), engineError(raw));
        return result;
    }
    sqlite3_busy_timeout(raw, 5000);
    // One read transaction: every file shows the same moment of the database.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);

    QStringList tables;
    sqlite3_stmt *list = nullptr;
    // The underscore is escaped because LIKE takes a bare one for any character; this leaves out
    // just the engine's own sqlite_ tables.
    if (sqlite3_prepare_v2(raw,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                           "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &list, nullptr) == SQLITE_OK) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(list)) == SQLITE_ROW)
            tables << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
        // A list cut short by an error is dropped, as exporting part of the tables would look
        // complete.
        if (step != SQLITE_DONE)
            tables.clear();
    }
    sqlite3_finalize(list);
    if (tables.isEmpty()) {
        result.error = QStringLiteral("Le tabelle del database %1 non si possono leggere (%2).")
                           .arg(QDir::toNativeSeparators(database), engineError(raw));
        return result;
    }

    QStringList failed;
    for (const QString &table : tables) {
        const QString path = QDir(folder).filePath(table + QStringLiteral(".csv"));
        QString error;
        const qint64 rows = writeTable(raw, table, path, error);
        if (rows < 0) {
            failed << QStringLiteral("%1 (%2)").arg(table, error);
            continue;
        }
        result.files
            << QStringLiteral("%1: %2 righe").arg(QDir::toNativeSeparators(path)).arg(rows);
    }
    // Ends the read transaction only after the last table, so all files come from one snapshot.
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // The files already written stay listed in the result beside the error.
    if (!failed.isEmpty()) {
        result.error = QStringLiteral("Non è stato possibile esportare: %1. Se il database è "
                                      "danneggiato, esportare l'ultima copia di sicurezza.")
                           .arg(failed.join(QStringLiteral("; ")));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace Export
