/*
 * Keeps openings of the database and a restore apart through an advisory flock on a small file
 * beside it. forOpening() and forRestore() each open that file, poll for the lock in take() and
 * return an object whose descriptor carries the lock. The lock lasts until that descriptor is
 * closed, by the destructor or by a move assignment over it, so the caller must check held() and
 * keep the object alive while it works.
 */
#include "core/db/DatabaseLock.h"

#include "core/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Takes the lock (flock: one per open file, so two openings in one process count as two),
// trying again every 20 ms until the deadline.
bool take(int fd, int operation, int waitMilliseconds)
{
    const QDeadlineTimer deadline(waitMilliseconds);
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        // The deadline is looked at after a try, so a wait of 0 still makes one attempt.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

} // namespace

DatabaseLock::DatabaseLock(DatabaseLock &&other) noexcept
    : m_fd(other.m_fd), m_held(other.m_held), m_error(std::move(other.m_error))
{
    // The source gives up the descriptor: closing it there too would release the lock under its
    // new owner.
    other.m_fd = -1;
    other.m_held = false;
}

DatabaseLock &DatabaseLock::operator=(DatabaseLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_held = other.m_held;
        m_error = std::move(other.m_error);
        other.m_fd = -1;
        other.m_held = false;
    }
    return *this;
}

DatabaseLock::~DatabaseLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString DatabaseLock::lockFile(const QString &path)
{
    const QFileInfo database(path);
    return database.absoluteDir().filePath(
        QStringLiteral(".%1.ripristino").arg(database.fileName()));
}

QString DatabaseLock::restoringText()
{
    return QStringLiteral("È in corso il ripristino del database da una copia di sicurezza: "
                          "attendere che finisca, poi riprovare.");
}

DatabaseLock DatabaseLock::forOpening(const QString &path, int waitMilliseconds)
{
    DatabaseLock lock;
    const QByteArray name = QFile::encodeName(lockFile(path));
    // Nothing is made in a folder marked read-only, even by root.
    if (Files::canWrite(QFileInfo(path).absolutePath()))
        lock.m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A shared flock needs no write access, so an existing lock file is honoured even where it can
    // only be read.
    if (lock.m_fd < 0)
        lock.m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (lock.m_fd < 0) {
        lock.m_held = true;
        return lock;
    }
    lock.m_held = take(lock.m_fd, LOCK_SH, waitMilliseconds);
    if (!lock.m_held)
        lock.m_error = restoringText();
    return lock;
}

DatabaseLock DatabaseLock::forRestore(const QString &path, int waitMilliseconds)
{
    DatabaseLock lock;
    const QString file = lockFile(path);
    lock.m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Unlike an opening, a restore without a lock file is refused: m_held stays false.
    if (lock.m_fd < 0) {
        lock.m_error =
            QStringLiteral("il file %1 non si può creare").arg(QDir::toNativeSeparators(file));
        return lock;
    }
    lock.m_held = take(lock.m_fd, LOCK_EX, waitMilliseconds);
    if (!lock.m_held)
        lock.m_error = QStringLiteral("il database è in uso da un altro programma");
    return lock;
}
