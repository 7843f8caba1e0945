/*
 * Reads an Access file by running the mdbtools programs as child processes and parsing what they
 * print. Opening checks the file, then loads the table names and column descriptions once;
 * counting or reading rows starts a further process on each call. Rows are streamed: the export's
 * output goes piece by piece through a CSV parser that can stop at an unfinished row and resume
 * when more bytes arrive. The export's header must match the columns taken from the schema,
 * because cells are matched to columns by position. Failures come back as Italian messages.
 */
#include "core/import/AccessReader.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// mdbtools writes numbers with the C locale's decimal point and text as UTF-8; Access 97 (Jet 3)
// files hold text in the Windows code page of Western Europe.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // A value already set in the user's environment wins here, while LC_ALL is always overwritten,
    // since the parsing relies on it.
    if (!environment.contains(QStringLiteral("MDB_JET3_CHARSET")))
        environment.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP1252"));
    return environment;
}

QString toolMissing(const QString &program)
{
    return QStringLiteral("Impossibile avviare %1: installare mdbtools (apt-get install mdbtools).")
        .arg(program);
}

// Keeps just the first line of what the tool printed, so that a long error output still gives a
// one-line message.
QString damaged(const QString &path, const QString &detail)
{
    QString text = QStringLiteral("Il file %1 è danneggiato o non è un archivio Access leggibile.")
                       .arg(QFileInfo(path).fileName());
    if (!detail.trimmed().isEmpty())
        text += QStringLiteral(" (mdbtools: %1)")
                    .arg(detail.trimmed().split(QLatin1Char('\n')).first());
    return text;
}

struct ToolRun
{
    // Tells a tool that is not installed from one that ran and failed: callers report the first
    // with toolMissing and the second as a fault of the file.
    bool started = false;
    bool succeeded = false; // exited normally with status 0 and nothing on standard error
    QByteArray output;
    QString errors;
};

// Runs a tool to its end and holds its whole output in memory, which suits short listings;
// readRows streams the export instead. It blocks the calling thread with no time limit.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    ToolRun run;
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return run;
    run.started = true;
    process.closeWriteChannel();
    process.waitForFinished(-1);
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // Anything on standard error counts as failure even with exit status 0, so a file read with
    // warnings is refused rather than imported in part.
    run.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                    run.errors.trimmed().isEmpty();
    return run;
}

// The size of a page of the file, from the version mdb-ver reports.
int pageSize(const QString &version)
{
    return version == QLatin1String("JET3") ? 2048 : 4096;
}

} // namespace

// On failure returns null with the reason in *error, which must point to a string; on success
// *error is left untouched. The cheap checks on the file come before any process is started.
std::unique_ptr<AccessReader> AccessReader::open(const QString &path, QString *error)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        *error = QStringLiteral("Il file %1 non esiste.").arg(path);
        return nullptr;
    }
    if (!file.isFile() || !file.isReadable()) {
        *error = QStringLiteral("Il file %1 non si può leggere.").arg(path);
        return nullptr;
    }

    // Not even one page of the smallest kind: no header to ask mdbtools about.
    if (file.size() < 2048) {
        *error = QStringLiteral("Il file %1 non è un archivio Access (.mdb).").arg(file.fileName());
        return nullptr;
    }

    const QString ver = QStringLiteral("mdb-ver");
    const ToolRun version = runTool(ver, {path});
    if (!version.started) {
        *error = toolMissing(ver);
        return nullptr;
    }
    // A failure here means the file is not an Access archive at all; once the version is known,
    // later failures are reported as damage.
    const QString versionName = QString::fromUtf8(version.output).trimmed();
    if (!version.succeeded || versionName.isEmpty()) {
        *error = QStringLiteral("Il file %1 non è un archivio Access (.mdb).").arg(file.fileName());
        return nullptr;
    }
    // A file cut short still carries a valid header: its size gives it away.
    if (file.size() < 2 * qint64{pageSize(versionName)} ||
        file.size() % pageSize(versionName) != 0) {
        *error = damaged(path, QStringLiteral("dimensione non valida"));
        return nullptr;
    }

    const QString tablesTool = QStringLiteral("mdb-tables");
    // The -1 option prints one name per line, so a table name containing spaces survives the split
    // below.
    const ToolRun tables = runTool(tablesTool, {QStringLiteral("-1"), path});
    if (!tables.started) {
        *error = toolMissing(tablesTool);
        return nullptr;
    }
    if (!tables.succeeded) {
        *error = damaged(path, tables.errors);
        return nullptr;
    }
    const QString schemaTool = QStringLiteral("mdb-schema");
    const ToolRun schema = runTool(schemaTool, {path, QStringLiteral("access")});
    if (!schema.started) {
        *error = toolMissing(schemaTool);
        return nullptr;
    }
    if (!schema.succeeded) {
        *error = damaged(path, schema.errors);
        return nullptr;
    }

    // Built only after every tool has succeeded. The columns must be filled before the loop, which
    // looks up each listed table in them.
    std::unique_ptr<AccessReader> reader(new AccessReader);
    reader->m_path = path;
    reader->m_version = versionName;
    reader->m_columns = AccessCsv::parseSchema(QString::fromUtf8(schema.output));
    const QStringList lines = QString::fromUtf8(tables.output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The output's final newline leaves an empty last piece after the split.
        if (line.isEmpty())
            continue;
        if (line.trimmed().isEmpty() || !reader->m_columns.contains(line)) {
            *error = damaged(path, QStringLiteral("tabella senza descrizione"));
            return nullptr;
        }
        reader->m_tables << line;
    }
    return reader;
}

// The lookup is case-sensitive, and an unknown table gives an empty list, not an error.
std::vector<AccessColumn> AccessReader::columns(const QString &table) const
{
    return m_columns.value(table);
}

// Gives -1 when the tool cannot start, fails or prints no number, so a missing count never looks
// like an empty table.
qint64 AccessReader::rowCount(const QString &table)
{
    const ToolRun count = runTool(QStringLiteral("mdb-count"), {m_path, table});
    bool ok = false;
    const qint64 rows = QString::fromUtf8(count.output).trimmed().toLongLong(&ok);
    return count.succeeded && ok ? rows : -1;
}

QStringList AccessReader::exportArguments(const QString &path, const QString &table)
{
    // Whole years and the time of day, whatever format the column declares; binary cells as
    // hexadecimal text, so that nothing in them can break a row.
    const QString dateTime = QStringLiteral("%Y-%m-%d %H:%M:%S");
    return {QStringLiteral("-D"),
            dateTime,
            QStringLiteral("-T"),
            dateTime,
            QStringLiteral("-b"),
            QStringLiteral("hex"),
            path,
            table};
}

// Returns true both when the rows run out and when the callback ends the reading by returning
// false. On false, rows may already have been delivered before the fault appeared, so the caller
// must be able to discard them.
bool AccessReader::readRows(const QString &table, const std::function<bool(const AccessRow &)> &row,
                            QString *error)
{
    const QString program = QStringLiteral("mdb-export");
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(program, exportArguments(m_path, table), QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        *error = toolMissing(program);
        return false;
    }
    process.closeWriteChannel();

    const std::vector<AccessColumn> described = columns(table);
    const auto expectedColumns = static_cast<qsizetype>(described.size());
    QByteArray buffer;
    qsizetype position = 0;
    bool header = true;
    bool stopped = false;
    bool wellFormed = true;
    // Receives each parsed row, the first being the header. Returning false only halts the parser;
    // the flags stopped and wellFormed record why.
    const auto take = [&](AccessRow &&cells) {
        if (header) {
            // The cells are matched to the described columns by position: the names must agree.
            header = false;
            wellFormed = static_cast<qsizetype>(cells.size()) == expectedColumns;
            for (size_t i = 0; wellFormed && i < cells.size(); ++i)
                wellFormed = cells[i].value_or(QString()) == described[i].name;
            return wellFormed;
        }
        // A row with a cell too many or too few would put values under the wrong columns.
        if (static_cast<qsizetype>(cells.size()) != expectedColumns) {
            wellFormed = false;
            return false;
        }
        if (!row(cells)) {
            stopped = true;
            return false;
        }
        return true;
    };
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (process.bytesAvailable() == 0 && !process.waitForReadyRead(-1))
            continue;
        // Keep the unread end of the buffer only: a large table never sits whole in memory.
        buffer = buffer.mid(position) + process.readAllStandardOutput();
        // The buffer now begins at the first unread byte: with position 40 in a 50-byte buffer,
        // the last 10 bytes move to the front.
        position = 0;
        // The parser also returns true when the callback halts it, hence the check of both flags.
        if (!AccessCsv::parse(buffer, &position, false, take) || stopped || !wellFormed)
            break;
    }
    if (stopped) {
        // The killed process has no meaningful exit status, so this path returns before the status
        // is examined.
        process.kill();
        process.waitForFinished(-1);
        return true;
    }
    // The last row may lack a newline, which the parser accepts only with atEnd set. A syntax
    // error found in the loop also arrives here with wellFormed still true; position still marks
    // the start of the bad row, so parsing it again fails and clears the flag.
    if (wellFormed && !stopped) {
        process.waitForFinished(-1);
        buffer = buffer.mid(position) + process.readAllStandardOutput();
        position = 0;
        if (!AccessCsv::parse(buffer, &position, true, take))
            wellFormed = false;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Checked even when every row parsed: an export that breaks off between two rows looks
    // complete from its text alone.
    if (!wellFormed || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !errors.trimmed().isEmpty()) {
        *error = damaged(m_path, errors);
        return false;
    }
    return true;
}

namespace AccessCsv {

// Delivers the complete rows from *position on and leaves *position just past the last one; false
// means malformed text. An unfinished row is parsed again from its start on the next call. With
// atEnd false, the bytes 1,"ab"\n2,"c deliver one row and leave *position at 7.
bool parse(const QByteArray &bytes, qsizetype *position, bool atEnd,
           const std::function<bool(AccessRow &&)> &row)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = *position;
    while (at < size) {
        AccessRow cells;
        qsizetype cursor = at;
        bool complete = false;
        // Collected as bytes and decoded once the cell is closed, so a UTF-8 character split
        // between two reads is never decoded in halves.
        QByteArray quoted;
        while (true) {
            if (cursor < size && data[cursor] == '"') {
                // Quoted text: runs to a quote that is not doubled.
                quoted.clear();
                ++cursor;
                bool closed = false;
                while (cursor < size) {
                    const char c = data[cursor];
                    if (c == '"') {
                        // A doubled quote stands for one: "a""b" yields a"b. Commas and newlines
                        // inside quotes are kept as text.
                        if (cursor + 1 < size && data[cursor + 1] == '"') {
                            quoted += '"';
                            cursor += 2;
                            continue;
                        }
                        if (cursor + 1 == size && !atEnd)
                            break; // the doubled quote may still be on its way
                        closed = true;
                        ++cursor;
                        break;
                    }
                    quoted += c;
                    ++cursor;
                }
                if (!closed) {
                    // At the end of the output an open quote is an error; before that, the row
                    // just waits for more bytes.
                    if (atEnd)
                        return false;
                    break;
                }
                cells.push_back(QString::fromUtf8(quoted));
            } else {
                const qsizetype start = cursor;
                while (cursor < size && data[cursor] != ',' && data[cursor] != '\n' &&
                       data[cursor] != '"')
                    ++cursor;
                if (cursor < size && data[cursor] == '"')
                    return false;
                // An unquoted cell touching the end of the buffer may go on: 12 could be the start
                // of 123.
                if (cursor == size && !atEnd)
                    break;
                // Nothing between separators is a missing value, while a quoted empty cell is an
                // empty text: 5,,"" gives 5, no value and an empty string.
                if (cursor == start)
                    cells.push_back(std::nullopt);
                else
                    cells.push_back(QString::fromUtf8(data + start, cursor - start));
            }
            if (cursor == size) {
                complete = atEnd;
                break;
            }
            if (data[cursor] == ',') {
                ++cursor;
                continue;
            }
            if (data[cursor] == '\n') {
                ++cursor;
                complete = true;
                break;
            }
            return false; // text after a closing quote
        }
        if (!complete)
            break;
        // Moved before the callback runs, so a row counts as consumed even when the callback then
        // stops the parsing.
        at = cursor;
        *position = at;
        if (!row(std::move(cells)))
            return true;
    }
    *position = at;
    return true;
}

// Walks the schema line by line, with current naming the table whose columns are being read.
// Columns keep the order of the schema, on which the header check in readRows depends.
QHash<QString, std::vector<AccessColumn>> parseSchema(const QString &schema)
{
    static const QRegularExpression tableLine(QStringLiteral(R"(^CREATE TABLE \[(.+)\]\s*$)"));
    // Captures the name and the type without its length: an indented [Nome] Text (50), gives Nome
    // and Text, while Long Integer keeps its inner space.
    static const QRegularExpression columnLine(
        QStringLiteral(R"(^\s+\[(.+)\]\s+([^(,]+?)\s*(\(\d+\))?\s*,?\s*$)"));
    QHash<QString, std::vector<AccessColumn>> tables;
    QString current;
    const QStringList lines = schema.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch table = tableLine.match(line);
        if (table.hasMatch()) {
            current = table.captured(1);
            // Entered before any column is seen, so a table with no recognised column still counts
            // as described.
            tables.insert(current, {});
            continue;
        }
        // The closing parenthesis ends the table; whatever follows is ignored until the next
        // CREATE TABLE.
        if (line.startsWith(QLatin1Char(')'))) {
            current.clear();
            continue;
        }
        if (current.isEmpty())
            continue;
        const QRegularExpressionMatch column = columnLine.match(line);
        if (column.hasMatch())
            tables[current].push_back({column.captured(1), column.captured(2)});
    }
    return tables;
}

} // namespace AccessCsv
