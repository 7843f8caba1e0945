#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The program's one source of "today": tests set a fixed day, the program reads the system clock.
namespace Clock {
QDate today();
void setToday(const QDate &date); // an invalid date restores the system clock
int currentYear();
// The time of day in UTC, for what lasts minutes (a login's lock-out); tests may fix it, and an
// invalid time restores the system clock.
QDateTime now();
void setNow(const QDateTime &time);
} // namespace Clock
