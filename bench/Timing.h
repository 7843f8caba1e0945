#pragma once

// Pieces the benchmarks share: the best of a few timed runs, the printed line of a figure next
// to its anchor, and the end of a database written through SQLite directly.

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace Bench {

// The fastest of `runs` runs of the work, in milliseconds.
template <typename Work> double best(int runs, Work work)
{
    double fastest = 1e30;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return fastest;
}

// "name: 1.0 ms (anchor 2.0 ms, 0.5x)".
inline void line(const char *name, double ms, const char *anchor, double anchorMs)
{
    std::printf("%s: %.1f ms (%s %.1f ms, %.1fx)\n", name, ms, anchor, anchorMs, ms / anchorMs);
}

// Commits the open transaction, folds the write-ahead log into the file and closes it; false
// when the commit or the checkpoint failed.
inline bool commitAndClose(sqlite3 *db)
{
    const bool ok = sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace Bench
