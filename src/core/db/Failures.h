#pragma once

#include <functional>

class QSqlError;

// Where the core reports a failed database operation. The interface shows it to the user in a
// message box; without an interface (the command line) it is written to standard error.
namespace Failures {
using Handler = std::function<void(const QSqlError &)>;
// An empty handler restores the standard-error one.
void setHandler(Handler handler);
void report(const QSqlError &error);
} // namespace Failures
