/*
 * Runs one SQL statement on a connection and hands back its row values by column name. The
 * constructor prepares the statement, on a server first passed through ServerSchema::statement;
 * bind() and bindMatch() fill its placeholders, exec() runs it, and value() and text() read the
 * row the query stands on. A failed prepare is not reported by the constructor: it waits in
 * m_prepared until exec(), whose false means that the statement did not run to success.
 */
#include "core/db/Database.h"

#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/ServerSchema.h"
#include "core/db/ShownText.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// A statement that would change the file, told by its first word.
bool writes(const QString &sql)
{
    static const QRegularExpression changing(
        QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return changing.match(sql).hasMatch();
}

} // namespace

Query::Query(const Connection &connection, const QString &sql)
    : m_query(DatabaseFile::opened(connection))
{
    // exec() reads the connection's state again and reports why it is closed.
    if (!DatabaseFile::connectionState(m_query.driver()).open)
        return;
    m_query.setForwardOnly(true);
    m_prepared =
        m_query.prepare(Engine::isServer(m_query.driver()) ? ServerSchema::statement(sql) : sql);
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        m_query.bindValue(placeholder, Sql::shownText(value.toString()));
    else
        m_query.bindValue(placeholder, value);
    return *this;
}

Query &Query::bindMatch(const QString &placeholder, const QString &value)
{
    for (const auto &[name, bound] :
         Sql::matchValues(placeholder, Sql::shownText(value), Engine::isServer(m_query.driver())))
        m_query.bindValue(name, bound);
    return *this;
}

bool Query::exec()
{
    // The positions kept by columnIndex() belong to the previous result.
    m_columns.clear();
    const DatabaseFile::ConnectionState state = DatabaseFile::connectionState(m_query.driver());
    if (!state.open) {
        Failures::report(state.failure);
        return false;
    }
    if (state.readOnly && writes(m_query.lastQuery())) {
        Failures::report(DatabaseFile::readOnlyRefusal(state.readOnlyReason));
        return false;
    }
    // Tested before m_query.exec(), so that the error reported is the one prepare() left.
    if (!m_prepared) {
        DatabaseFile::forgetIfLost(m_query.lastError(), m_query.driver());
        if (m_query.lastError().isValid())
            Failures::report(DatabaseFile::explained(m_query.lastError(), state.readOnlyReason));
        return false;
    }
    if (!m_query.exec()) {
        DatabaseFile::forgetIfLost(m_query.lastError(), m_query.driver());
        Failures::report(DatabaseFile::explained(m_query.lastError(), state.readOnlyReason));
        return false;
    }
    if (!m_query.isSelect())
        DatabaseFile::noteWrite();
    return true;
}

int Query::columnIndex(const QString &column) const
{
    const auto known = m_columns.constFind(column);
    if (known != m_columns.constEnd())
        return *known;
    // The record is asked once for each name found; a missing name (-1) is not kept.
    const int index = static_cast<int>(m_query.record().indexOf(column));
    if (index >= 0)
        m_columns.insert(column, index);
    return index;
}

QVariant Query::value(const QString &column) const
{
    const int index = columnIndex(column);
    // For an unknown column QSqlQuery warns and gives an invalid value, which text() turns into a
    // null string.
    return index < 0 ? m_query.value(column) : m_query.value(index);
}

QString Query::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}
