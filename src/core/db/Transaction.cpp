/*
 * Ties a database transaction to an object's life: the constructor begins it, and the destructor
 * rolls back unless commit() succeeded. A per-thread set of connection names tells whether one is
 * already open. A nested object then joins it and leaves the real commit or rollback to the outer
 * one.
 */
#include "core/db/Database.h"

#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The connections of this thread with a transaction open.
QSet<QString> &openOnThisThread()
{
    thread_local QSet<QString> names;
    return names;
}

} // namespace

Transaction::Transaction(const Connection &connection)
    : m_db(DatabaseFile::opened(connection)), m_name(connection.name())
{
    if (openOnThisThread().contains(m_name)) {
        // For a joined object commit() returns true without running COMMIT, so the outer
        // transaction can still undo its work.
        m_active = true;
        m_joined = true;
        return;
    }
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return;
    }
    if (DatabaseFile::isReadOnly(connection)) {
        Failures::report(DatabaseFile::readOnlyRefusal(DatabaseFile::readOnlyReason(connection)));
        return;
    }
    QSqlQuery begin(m_db);
    // IMMEDIATE takes SQLite's write lock at once, so a competing writer is met here and not at a
    // later statement.
    if (!begin.exec(Engine::isServer(m_db.driver()) ? QStringLiteral("BEGIN")
                                                    : QStringLiteral("BEGIN IMMEDIATE"))) {
        DatabaseFile::forgetIfLost(begin.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(begin.lastError()));
        return;
    }
    m_active = true;
    openOnThisThread().insert(m_name);
    m_failuresHeld.emplace();
}

// The members go after the body: the kept failures are reported after the rollback.
Transaction::~Transaction()
{
    if (m_joined || !m_active)
        return;
    openOnThisThread().remove(m_name);
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (m_joined)
        return true;
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        // m_active stays true on this path, so the destructor still rolls back and removes the
        // name from the set.
        DatabaseFile::forgetIfLost(commit.lastError(), m_db.driver());
        Failures::report(DatabaseFile::explained(commit.lastError()));
        return false;
    }
    m_active = false;
    openOnThisThread().remove(m_name);
    DatabaseFile::noteWrite();
    m_failuresHeld.reset();
    return true;
}
