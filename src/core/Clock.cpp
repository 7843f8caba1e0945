/*
 * Answers with the fixed day when one is set, otherwise with the system date.
 */
#include "core/Clock.h"

namespace {
// Invalid until setToday() gives it a valid date.
QDate fixedToday;
}

namespace Clock {

QDate today()
{
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

void setToday(const QDate &date)
{
    fixedToday = date;
}

int currentYear()
{
    return today().year();
}

} // namespace Clock
