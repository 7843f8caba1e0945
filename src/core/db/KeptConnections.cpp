#include "core/db/KeptConnections.h"

#include "core/Files.h"
#include "core/db/DatabaseFile.h"
#include "core/db/DatabaseFileState.h"
#include "core/db/Engine.h"
#include "core/db/ServerSchema.h"
#include "core/db/ServerSession.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QThread>

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <utility>

namespace {

void closeConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        DatabaseFile::forgetConnection(db.driver());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

KeptConnections::~KeptConnections()
{
    for (const QString &name : std::as_const(m_idle))
        closeConnection(name);
}

KeptConnections &KeptConnections::ofThisThread()
{
    thread_local KeptConnections kept;
    return kept;
}

QString KeptConnections::take()
{
    ++m_live;
    while (!m_idle.isEmpty()) {
        const QString name = m_idle.takeLast();
        if (reusable(name))
            return name;
        closeConnection(name);
    }
    return {};
}

void KeptConnections::giveBack(const QString &name)
{
    --m_live;
    const bool server = Engine::isServer(QSqlDatabase::database(name, false));
    if ((m_live > 0 || server) && m_idle.size() < MaxIdle && idle(name)) {
        m_idle.append(name);
        closeWhenTheProgramEnds();
        return;
    }
    closeConnection(name);
    // The file is left free once no screen holds it (a restore or an import needs it so).
    if (m_live == 0 && !server)
        closeAll();
}

void KeptConnections::closeAll()
{
    for (const QString &kept : std::as_const(m_idle))
        closeConnection(kept);
    m_idle.clear();
}

void KeptConnections::closeWhenTheProgramEnds()
{
    static std::once_flag registered;
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        std::call_once(registered, [] { qAddPostRoutine([] { ofThisThread().closeAll(); }); });
}

bool KeptConnections::idle(const QString &name)
{
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    const DatabaseFile::ConnectionState state = DatabaseFile::connectionState(db.driver());
    if (Engine::isServer(db)) {
        return state.open && ServerSession::idle(ServerSession::of(db));
    }
    sqlite3 *sqlite = DatabaseFile::engineOf(db);
    if (!state.open || state.readOnly || !sqlite || !sqlite3_get_autocommit(sqlite))
        return false;
    for (sqlite3_stmt *statement = sqlite3_next_stmt(sqlite, nullptr); statement;
         statement = sqlite3_next_stmt(sqlite, statement)) {
        if (sqlite3_stmt_busy(statement))
            return false;
    }
    return true;
}

bool KeptConnections::reusable(const QString &name)
{
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    const DatabaseFile::ConnectionState state = DatabaseFile::connectionState(db.driver());
    // A kept session on a server is taken again while it is the server, database, user and
    // password in use now and stands idle; opening one costs a new session on the server
    // and the check of its tables. A kept handle on the file is not the database once a
    // server is chosen, nor a kept session once the file is.
    if (Engine::isServer() || Engine::isServer(db)) {
        if (!Engine::isServer() || !Engine::isServer(db) || !idle(name))
            return false;
        const std::optional<Engine::Server> now = Engine::server(nullptr);
        if (!now || db.hostName() != now->host || db.port() != now->port ||
            db.userName() != now->user || db.databaseName() != now->database ||
            db.password() != now->password)
            return false;
        // A session the server ended (a restart, a cable pulled) is not known lost until
        // it is used, and another desk's newer program may have upgraded the database: the
        // revision asked of the server tells both, so the save goes through a fresh session
        // (read-only on a database of a later revision).
        return ServerSchema::isCurrent(ServerSession::of(db));
    }
    const QString path = DatabaseFile::path();
    if (!state.open || state.readOnly || db.databaseName() != path ||
        state.fileKey != DatabaseFile::fileKey(path))
        return false;
    const DatabaseFile::FileState file = DatabaseFile::stateOf(state.fileKey);
    return !file.damaged && file.layoutProblem.isEmpty() &&
           file.checkedStamp == DatabaseFile::fileStamp(path) &&
           Files::writeBlocker(path).isEmpty();
}
