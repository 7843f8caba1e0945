/*
 * Runs the day's copy on a worker thread and keeps its future in m_running. atExit waits on that
 * future before making its own copy, so the two do not run at once, and the destructor waits too.
 * With a server database neither copy is made.
 */
#include "shell/BackupSchedule.h"

#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/safety/Backup.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>

BackupSchedule::~BackupSchedule()
{
    // The future is invalid until start has launched a worker, and waiting on an invalid one is
    // undefined.
    if (m_running.valid())
        m_running.wait();
}

void BackupSchedule::start()
{
    // A server's copies are made on the server (pg_dump), not by each desk.
    if (Engine::isServer())
        return;
    const QString folder = Backup::folder();
    const QDate today = Clock::today();
    QCoreApplication *application = QCoreApplication::instance();
    // The captures are copies, so the worker does not touch this object. A copy of today ends the
    // work early unless the database has changed since the newest one.
    m_running = std::async(std::launch::async, [folder, today, application] {
        Backup::removeLeftovers();
        // Before the first start's first screen there is no database to copy yet.
        if (!QFileInfo::exists(DatabaseFile::path()) ||
            (Backup::hasCopyOf(folder, today) && !Backup::changedSinceLatest(folder)))
            return;
        const Backup::Result result = Backup::make(folder, today, DatabaseFile::path());
        // The error is shown through the application's event loop, because widgets may not be used
        // from the worker.
        if (!result.ok && application)
            QMetaObject::invokeMethod(
                application, [error = result.error] { Messages::error(error); },
                Qt::QueuedConnection);
    });
}

void BackupSchedule::atExit()
{
    if (m_running.valid())
        m_running.wait();
    if (!DatabaseFile::hasWrites() || Engine::isServer())
        return;
    // The record of writes is cleared after a good copy and kept after a failed one.
    const Backup::Result result = Backup::make();
    if (result.ok)
        DatabaseFile::forgetWrites();
    else
        Messages::error(result.error);
}
