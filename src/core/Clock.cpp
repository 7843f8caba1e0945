/*
 * Serves the date and the time from two separate overrides, each invalid until set, so fixing the
 * day leaves now() on the system clock.
 */
#include "core/Clock.h"

namespace {
QDate fixedToday;
QDateTime fixedNow;
} // namespace

namespace Clock {

QDate today()
{
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

void setToday(const QDate &date)
{
    fixedToday = date;
}

QDateTime now()
{
    return fixedNow.isValid() ? fixedNow.toUTC() : QDateTime::currentDateTimeUtc();
}

void setNow(const QDateTime &time)
{
    fixedNow = time;
}

int currentYear()
{
    return today().year();
}

} // namespace Clock
