#pragma once

#include <QDate>
#include <QString>

// The program's one source of "today": tests set a fixed day, the program reads the system clock.
namespace Clock {
QDate today();
void setToday(const QDate &date); // an invalid date restores the system clock
int currentYear();
} // namespace Clock
