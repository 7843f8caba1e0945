#pragma once

#include <functional>

class QSqlError;

// Where the core reports a failed database operation. The interface shows it to the user in a
// message box (Messages::showDatabaseFailures installs that handler); without an interface (the
// command line) it is written to standard error.
//
// A failure met while the database is locked for this thread (a Transaction, the opening of the
// file) is kept and handed over once the lock is gone: a box waiting for a click never keeps the
// other desks waiting. The failures reach the handler in the order they were met.
namespace Failures {
using Handler = std::function<void(const QSqlError &)>;
// An empty handler restores the standard-error one.
void setHandler(Handler handler);
void report(const QSqlError &error);
// How many failures have reached the handler (or standard error) so far in this run: a command
// that met one has not done its work whole, whatever it found to do.
int handedOver();

// While one lives on a thread, the failures reported on that thread are kept; when the last one
// of the thread goes, they reach the handler.
class Held
{
public:
    Held();
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    Held(Held &&) = delete;
    Held &operator=(Held &&) = delete;
};
} // namespace Failures
