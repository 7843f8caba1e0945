/*
 * Wraps the POSIX calls for files that must stay private, survive a crash or be explained to the
 * user when they cannot be used. New content is meant to be written to the hidden name from
 * partBeside(), then moved to its target by putInPlace(), which syncs before and after the rename.
 * The process number in that name lets removeStaleParts() tell the leavings of a dead process from
 * work in progress. Questions about a path follow symbolic links, as they use stat.
 */
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool writable(const QString &path)
{
    struct stat info = {};
    if (::stat(native(path).constData(), &info) != 0)
        return false;
    // access() alone says yes to root even for a file with mode 0444. Asking for at least one
    // write bit as well makes such a file count as read-only for every user.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(native(path).constData(), W_OK) == 0;
}

} // namespace

namespace Files {

bool createPrivate(const QString &path)
{
    // O_EXCL makes the call fail when the path exists, so an existing file is never taken over,
    // and mode 0600 holds from the moment of creation.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool makePrivateFolder(const QString &path)
{
    // The folders made here, outermost first.
    QStringList missing;
    // With /a present and /a/b/c asked for, this collects /a/b and then /a/b/c, the order in which
    // they must be made. The root is its own parent, so without the break a missing root would
    // loop forever.
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo::exists(folder); folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
        if (QFileInfo(folder).isRoot())
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder is there by now, as when another process made
        // it first. The chmod then sets 0700 whatever the umask took away.
        if (::mkdir(native(folder).constData(), 0700) != 0 && !QFileInfo(folder).isDir())
            return false;
        ::chmod(native(folder).constData(), 0700);
    }
    return QFileInfo(path).isDir();
}

QString notAFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    struct stat info = {};
    if (::stat(native(path).constData(), &info) != 0)
        return QStringLiteral("il file %1 non esiste").arg(shown);
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("%1 è una cartella, non un file").arg(shown);
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("%1 è una pipe (FIFO), non un file, e non viene letta").arg(shown);
    return QStringLiteral("%1 non è un file ordinario (è un dispositivo o un socket)").arg(shown);
}

bool othersCanRead(const QString &path)
{
    struct stat info = {};
    if (::stat(native(path).constData(), &info) != 0)
        return false;
    // Execute bits count too, since on a folder they let others reach files inside by name. Write
    // bits alone do not count.
    return (info.st_mode & (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH)) != 0;
}

QString openFolderWarning(const QString &path)
{
    if (!othersCanRead(path))
        return {};
    return QStringLiteral("Attenzione: la cartella %1 è accessibile anche ad altri utenti del "
                          "computer. I file scritti sono leggibili solo dal proprietario, ma i "
                          "loro nomi restano visibili: per dati della clinica è meglio una "
                          "cartella riservata.")
        .arg(QDir::toNativeSeparators(path));
}

void tighten(const QString &path)
{
    struct stat info = {};
    if (::stat(native(path).constData(), &info) != 0)
        return;
    // The mask keeps the owner's bits and drops those of group and others: 0644 becomes 0600 and
    // 0755 becomes 0700.
    if ((info.st_mode & 077) != 0)
        ::chmod(native(path).constData(), info.st_mode & 07700);
}

QString writeBlocker(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // A file that does not exist yet is no obstacle; then the folder alone decides.
    if (QFileInfo::exists(path) && !writable(path))
        return QStringLiteral("il file %1 è in sola lettura").arg(QDir::toNativeSeparators(path));
    // SQLite writes its journal beside the file.
    if (!writable(folder))
        return QStringLiteral("la cartella %1 è in sola lettura")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

bool canWrite(const QString &path)
{
    return writable(path);
}

namespace {

// The path itself when it is a folder, else the nearest folder above it that exists.
QString existingFolder(const QString &path)
{
    QString folder = QFileInfo(path).absoluteFilePath();
    // Climbs from a file, or from a path not yet created, to a folder that can be asked about its
    // disk; the root ends the climb.
    while (!QFileInfo(folder).isDir() && !QFileInfo(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

} // namespace

bool isFull(const QString &path)
{
    // Less than this is no room for SQLite's next pages nor for a line of a file.
    constexpr unsigned long long Room = 64ULL * 1024;
    struct statvfs disk = {};
    if (::statvfs(native(existingFolder(path)).constData(), &disk) != 0)
        return false;
    // f_bavail counts the blocks open to ordinary users. With blocks of 4096 bytes, 15 free ones
    // give 61440 and count as full, while 16 give exactly 65536 and do not.
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < Room;
}

QString fullText(const QString &path)
{
    return QStringLiteral("il disco che contiene %1 è pieno")
        .arg(QDir::toNativeSeparators(existingFolder(path)));
}

bool sync(const QString &path)
{
    // Opening for reading is enough for fsync and works for folders too, which putInPlace() relies
    // on.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString partBeside(const QString &target)
{
    const QFileInfo info(target);
    // For dati.db and process 1234 this gives .dati.db.1234.part. Being in the target's own
    // folder, it can be renamed without crossing file systems.
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(::getpid()));
}

bool processAlive(qint64 pid)
{
    // Signal 0 only tests for the process. Any error but ESRCH, such as lacking permission, means
    // it exists. Zero and negative numbers would address process groups, so they are ruled out
    // first.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

void removeStaleParts(const QString &folder)
{
    // The first part is greedy, so the number taken is the last before ".part":
    // .dati.2024.1234.part gives 1234. The optional endings cover SQLite's companion files.
    static const QRegularExpression part(
        QStringLiteral("^\\..*\\.(\\d+)\\.part(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral(".*.part"), QStringLiteral(".*.part-journal"),
                        QStringLiteral(".*.part-wal"), QStringLiteral(".*.part-shm")},
                       QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = part.match(name);
        if (match.hasMatch() && !processAlive(match.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}

bool putInPlace(const QString &temporary, const QString &target, Existing existing)
{
    // The content must reach the disk before the name changes, or a crash could leave the target
    // name on incomplete data.
    if (!sync(temporary))
        return false;
    // QFile::rename refuses when the target exists, which is what Keep asks for; the system's
    // rename replaces it in one step.
    const bool renamed = existing == Existing::Keep ? QFile::rename(temporary, target)
                                                    : ::rename(native(temporary).constData(),
                                                               native(target).constData()) == 0;
    if (!renamed)
        return false;
    // Syncing the folder makes the new name itself durable. The result is ignored because the file
    // is already in place.
    sync(QFileInfo(target).absolutePath());
    return true;
}

} // namespace Files
