#include "core/db/Failures.h"

#include <QList>
#include <QSqlError>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

Failures::Handler &handler()
{
    static Failures::Handler current;
    return current;
}

// The failures this thread keeps while the database is locked for it.
struct Kept
{
    int holders = 0;
    QList<QSqlError> failures;
};

Kept &kept()
{
    thread_local Kept thread;
    return thread;
}

std::atomic<int> handedOverCount{0};

void handOver(const QSqlError &error)
{
    ++handedOverCount;
    if (handler()) {
        handler()(error);
        return;
    }
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    std::fprintf(stderr, "ERRORE: %s\n", qUtf8Printable(text));
}

} // namespace

namespace Failures {

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

void report(const QSqlError &error)
{
    Kept &thread = kept();
    if (thread.holders > 0) {
        thread.failures.append(error);
        return;
    }
    handOver(error);
}

int handedOver()
{
    return handedOverCount;
}

Held::Held()
{
    ++kept().holders;
}

Held::~Held()
{
    Kept &thread = kept();
    if (--thread.holders > 0)
        return;
    // Taken first: a handler that meets a failure of its own reports it at once.
    const QList<QSqlError> failures = std::exchange(thread.failures, {});
    for (const QSqlError &error : failures)
        handOver(error);
}

} // namespace Failures
