/*
 * Gives each Connection a named Qt database handle, reusing one its thread kept or else opening a
 * new one, and hands it back on destruction.
 */
#include "core/db/Database.h"

#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/Failures.h"
#include "core/db/KeptConnections.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>

namespace {

QString nextConnectionName()
{
    // Atomic because threads share Qt's connection names, and adding a name twice replaces the
    // first connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("zampalog-%1").arg(++counter);
}

} // namespace

Connection::Connection()
{
    m_name = KeptConnections::ofThisThread().take();
    if (!m_name.isEmpty()) {
        m_open = true;
        return;
    }
    m_name = nextConnectionName();
    QSqlDatabase::addDatabase(
        Engine::isServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
    // Finds the handle through m_name, so it must follow addDatabase.
    m_open = DatabaseFile::ensureOpen(*this);
    if (!m_open)
        Failures::report(DatabaseFile::failure(*this));
}

Connection::~Connection()
{
    // Also after a failed opening, since take() counted this Connection as live.
    KeptConnections::ofThisThread().giveBack(m_name);
}

QSqlDatabase Connection::database() const
{
    // False keeps Qt from opening the handle itself; ensureOpen does that, with its checks.
    return QSqlDatabase::database(m_name, false);
}
