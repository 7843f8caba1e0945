#pragma once

#include <QString>

// A restore puts another file in place of the database: for its whole length nobody may open
// the database, or a save confirmed on the old file would be lost in the rename. The restore
// holds a lock on a small file beside the database (.<database>.ripristino) exclusively;
// every opening of the database holds it shared while it opens, so it waits for a restore
// under way, and a restore waits for an opening under way. A program that already has the
// database open is seen by the restore itself and refused.
class DatabaseLock
{
public:
    DatabaseLock() = default;
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;
    DatabaseLock(DatabaseLock &&other) noexcept;
    DatabaseLock &operator=(DatabaseLock &&other) noexcept;
    ~DatabaseLock();

    // Opens the database at path: waits at most waitMilliseconds while a restore holds it. Not
    // held when a restore still holds it then; held, holding nothing, when the lock file cannot
    // be made (a folder that cannot be written cannot be restored into either).
    static DatabaseLock forOpening(const QString &path, int waitMilliseconds);
    // Replaces the database at path: waits at most waitMilliseconds for openings under way.
    // Not held when it could not be taken (error() says why, in Italian).
    static DatabaseLock forRestore(const QString &path, int waitMilliseconds);

    bool held() const { return m_held; }
    QString error() const { return m_error; }

    // The lock file beside the database at path.
    static QString lockFile(const QString &path);
    // What an opening that waited in vain is told.
    static QString restoringText();

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};
