#pragma once

#include <QString>

#include <future>

// The automatic copies of the database: one at the first start of each day (or when the
// database changed after the newest copy, as when the program was stopped before its exit
// copy), made on a worker thread once the main window shows, and one when the program exits
// after writing anything. A failed copy is reported once.
class BackupSchedule
{
public:
    BackupSchedule() = default;
    ~BackupSchedule();
    BackupSchedule(const BackupSchedule &) = delete;
    BackupSchedule &operator=(const BackupSchedule &) = delete;

    // Starts the day's copy in the background when one is due.
    void start();
    // Waits for a copy under way, then makes the exit copy when the program wrote anything.
    void atExit();

private:
    std::future<void> m_running;
};
