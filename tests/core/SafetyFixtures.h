#pragma once

// Databases in awkward states, set up for real: a second connection holding the lock, modes
// taken away, pages overwritten, an older table layout.

#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "support/Fixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <sys/stat.h>

namespace Safety {

// A connection of its own, straight to SQLite, like a second program or the sqlite3 shell.
class Shell
{
public:
    explicit Shell(const QString &path = DatabaseFile::path())
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~Shell() { sqlite3_close(m_db); }
    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    // The first column of the first row, as text.
    QString value(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString result;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

inline QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

inline int modeOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return static_cast<int>(info.st_mode & 07777);
}

// A database of a few hundred pages with the given clients, written out of the log into the
// file itself.
inline void fillClients(int count)
{
    {
        const Connection create;
    }
    Shell shell;
    shell.exec("BEGIN");
    for (int i = 0; i < count; ++i)
        shell.exec(QStringLiteral("INSERT INTO Anagrafica (cognome, nome, citta, indirizzo) "
                                  "VALUES ('Rossi%1', 'Mario', 'Bologna', 'Via Emilia %1, "
                                  "un indirizzo lungo abbastanza da riempire le pagine')")
                       .arg(i));
    shell.exec("COMMIT");
    shell.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Overwrites pages first..last (counted from 1) with random bytes, as a failing disk would,
// and puts the result in place as a new file.
inline void damagePages(int first, int last)
{
    const QString path = DatabaseFile::path();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    constexpr int pageSize = 4096;
    QVERIFY(bytes.size() >= last * pageSize);
    QRandomGenerator random(4711);
    for (qsizetype i = (first - 1) * pageSize; i < last * pageSize; ++i)
        bytes[i] = static_cast<char>(random.bounded(256));
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile damaged(path + ".new");
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();
    QFile::remove(path);
    QVERIFY(QFile::rename(path + ".new", path));
}

} // namespace Safety
