/*
 * Hands each reported database error to the handler set last, or to standard error when that one
 * is empty.
 */
#include "core/db/Failures.h"

#include <QSqlError>

#include <cstdio>

namespace {

Failures::Handler &handler()
{
    static Failures::Handler current;
    return current;
}

} // namespace

namespace Failures {

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

void report(const QSqlError &error)
{
    if (handler()) {
        handler()(error);
        return;
    }
    QString text = error.databaseText();
    // Errors without a database message fall back on the combined text.
    if (text.isEmpty())
        text = error.text();
    std::fprintf(stderr, "ERRORE: %s\n", qUtf8Printable(text));
}

} // namespace Failures
