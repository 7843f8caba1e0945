#include "core/db/Database.h"

#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"

#include <QSqlError>
#include <QSqlQuery>

Transaction::Transaction(const Connection &connection) : m_db(DatabaseFile::opened(connection))
{
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return;
    }
    if (DatabaseFile::isReadOnly(connection)) {
        Failures::report(DatabaseFile::readOnlyRefusal(DatabaseFile::readOnlyReason(connection)));
        return;
    }
    QSqlQuery begin(m_db);
    if (!begin.exec(Engine::isServer(m_db.driver()) ? QStringLiteral("BEGIN")
                                                    : QStringLiteral("BEGIN IMMEDIATE"))) {
        DatabaseFile::forgetIfLost(begin.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(begin.lastError()));
        return;
    }
    m_active = true;
    m_failuresHeld.emplace();
}

// The members go after the body: the kept failures are reported after the rollback.
Transaction::~Transaction()
{
    if (m_active)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        DatabaseFile::forgetIfLost(commit.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(commit.lastError()));
        return false;
    }
    m_active = false;
    DatabaseFile::noteWrite();
    m_failuresHeld.reset();
    return true;
}
