/*
 * Sends statements to PostgreSQL through libpq on the session a Qt connection already holds, and
 * turns the answers into Qt values. A statement with named values passes through numbered() before
 * run(); plain text goes to run() directly. Both overloads end in checked(), which owns the raw
 * result and either hands it on or frees it and fills the error through failure(). Cells are then
 * read with positions() and text() or value(), while the Answer is still held. The session stays
 * the driver's: nothing here closes it.
 */
#include "core/db/ServerSession.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <algorithm>

namespace ServerSession {

void Clear::operator()(pg_result *answer) const
{
    PQclear(answer);
}

void silenceNotices(pg_conn *server)
{
    if (server)
        PQsetNoticeProcessor(
            server, [](void *, const char *) {}, nullptr);
}

pg_conn *of(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    // The driver hands its handle over as a variant whose type name tells the engine, so another
    // driver's handle is turned away before the cast.
    const QVariant handle = driver ? driver->handle() : QVariant();
    // PGconn is libpq's name for struct pg_conn.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // data() points at the pointer stored inside the variant, hence the second dereference.
    return *static_cast<PGconn *const *>(handle.data());
}

bool idle(pg_conn *server)
{
    // Both states are libpq's own record, read without asking the server, so a session that died
    // silently can still look idle; answers() finds that out. A failed transaction awaiting its
    // rollback does not count as idle.
    return server && PQstatus(server) == CONNECTION_OK &&
           PQtransactionStatus(server) == PQTRANS_IDLE;
}

bool busy(pg_conn *server)
{
    return server && PQtransactionStatus(server) == PQTRANS_ACTIVE;
}

bool answers(pg_conn *server)
{
    if (!server)
        return false;
    // An empty statement on a live session comes back as PGRES_EMPTY_QUERY; a lost one gives an
    // error status or no result. PQexec throws away unread results, so no statement should be
    // under way here.
    const Answer answer(PQexec(server, ""));
    return answer && PQresultStatus(answer.get()) == PGRES_EMPTY_QUERY;
}

namespace {

// A digit cannot start a name, so the colon in an array slice such as a[1:2] stays as it is.
bool startsName(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool insideName(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A null value gets some text here too; the flag in Numbered::missing is what makes it NULL when
// run() sends it.
QByteArray parameterText(const QVariant &value)
{
    // A real number keeps every digit it has; the rest as Qt writes them.
    if (value.typeId() == QMetaType::Double)
        return QByteArray::number(value.toDouble(), 'g', 17);
    return value.toString().toUtf8();
}

} // namespace

// For example "a = :x AND b = :y OR c = :x" becomes "a = $1 AND b = $2 OR c = $1", with two
// parameters, x then y.
Numbered numbered(const QString &sql, const QList<std::pair<QString, QVariant>> &values)
{
    Numbered result;
    QStringList names;
    bool inValue = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside a value flips this twice, so the scan is still inside the
            // value after it.
            inValue = !inValue;
        } else if (!inValue && c == QLatin1Char(':') && i + 1 < sql.size() &&
                   startsName(sql.at(i + 1)) && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            // In "::text" neither colon gets here: the first is followed by a colon, the second is
            // preceded by one.
            qsizetype end = i + 1;
            while (end < sql.size() && insideName(sql.at(end)))
                ++end;
            const QString name = sql.mid(i, end - i);
            qsizetype position = names.indexOf(name);
            if (position < 0) {
                const auto bound =
                    std::find_if(values.cbegin(), values.cend(),
                                 [&name](const auto &value) { return value.first == name; });
                names << name;
                position = names.size() - 1;
                const QVariant value = bound == values.cend() ? QVariant() : bound->second;
                // A name that was not bound has an invalid variant, which counts as null.
                result.missing << value.isNull();
                result.parameters << parameterText(value);
            }
            result.text += QLatin1Char('$') + QString::number(position + 1);
            // The loop's own ++i then lands on the first character after the name.
            i = end - 1;
            continue;
        }
        result.text += c;
    }
    return result;
}

namespace {

Answer checked(pg_conn *server, pg_result *raw, QSqlError *error)
{
    Answer answer(raw);
    // libpq returns no result at all when it runs out of memory or cannot send; that is treated as
    // a fatal error.
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    // An empty statement is refused here, which is why answers() calls PQexec itself.
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return answer;
    // The message is read out of the answer before the return below frees it.
    if (error)
        *error = failure(server, answer.get());
    return nullptr;
}

QSqlError unavailable()
{
    return {QString(), QStringLiteral("Database non disponibile"), QSqlError::ConnectionError};
}

} // namespace

Answer run(pg_conn *server, const QString &sql, QSqlError *error)
{
    if (!server) {
        if (error)
            *error = unavailable();
        return nullptr;
    }
    return checked(server, PQexec(server, sql.toUtf8().constData()), error);
}

Answer run(pg_conn *server, const Numbered &statement, QSqlError *error)
{
    if (!server) {
        if (error)
            *error = unavailable();
        return nullptr;
    }
    // These pointers lead into statement.parameters, which outlives the call. With no lengths
    // given, libpq reads each text up to its closing zero byte; a null pointer is NULL.
    std::vector<const char *> pointers;
    pointers.reserve(static_cast<std::size_t>(statement.parameters.size()));
    for (qsizetype i = 0; i < statement.parameters.size(); ++i)
        pointers.push_back(statement.missing.at(i) ? nullptr
                                                   : statement.parameters.at(i).constData());
    return checked(server,
                   PQexecParams(server, statement.text.toUtf8().constData(),
                                static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                nullptr, nullptr, 0),
                   error);
}

QSqlError failure(pg_conn *server, const pg_result *answer)
{
    // The five-character SQLSTATE becomes the native error code; without an answer it stays empty
    // and the message comes from the session.
    const char *code = answer ? PQresultErrorField(answer, PG_DIAG_SQLSTATE) : nullptr;
    return {QStringLiteral("QPSQL: Unable to create query"),
            QString::fromUtf8(answer ? PQresultErrorMessage(answer) : PQerrorMessage(server)),
            PQstatus(server) == CONNECTION_OK ? QSqlError::StatementError
                                              : QSqlError::ConnectionError,
            QString::fromLatin1(code ? code : "")};
}

bool hasRows(const pg_result *answer)
{
    return answer && PQresultStatus(answer) == PGRES_TUPLES_OK;
}

int rowCount(const pg_result *answer)
{
    return answer ? PQntuples(answer) : 0;
}

int columnCount(const pg_result *answer)
{
    return answer ? PQnfields(answer) : 0;
}

// The result follows the order of the wanted columns; when two columns of the answer share a name,
// the first one wins.
std::vector<int> positions(const pg_result *answer, const QStringList &columns)
{
    std::vector<int> found;
    found.reserve(static_cast<std::size_t>(columns.size()));
    const int available = columnCount(answer);
    for (const QString &column : columns) {
        int at = -1;
        for (int i = 0; i < available && at < 0; ++i) {
            if (column.compare(QString::fromUtf8(PQfname(answer, i)), Qt::CaseInsensitive) == 0)
                at = i;
        }
        found.push_back(at);
    }
    return found;
}

// The row and column must exist, so callers filter out the -1 of positions() first. The text
// belongs to the answer and goes with it.
const char *text(const pg_result *answer, int row, int column, int *length)
{
    if (PQgetisnull(answer, row, column)) {
        *length = 0;
        return nullptr;
    }
    *length = PQgetlength(answer, row, column);
    return PQgetvalue(answer, row, column);
}

QVariant value(const pg_result *answer, int row, int column)
{
    int length = 0;
    const char *cell = text(answer, row, column, &length);
    if (!cell)
        return {};
    const QByteArray bytes(cell, length);
    // PostgreSQL's fixed numbers for its built-in types; a type not listed here is returned as
    // text, so a boolean arrives as "t" or "f".
    constexpr Oid Int8 = 20;
    constexpr Oid Int2 = 21;
    constexpr Oid Int4 = 23;
    constexpr Oid Float4 = 700;
    constexpr Oid Float8 = 701;
    constexpr Oid Numeric = 1700;
    switch (PQftype(answer, column)) {
    case Int8:
    case Int2:
    case Int4:
        return {bytes.toLongLong()};
    case Float4:
    case Float8:
    case Numeric:
        return {bytes.toDouble()};
    default:
        return {QString::fromUtf8(bytes)};
    }
}

} // namespace ServerSession
