#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates are stored and compared as text "dd/mm/yy".
namespace ShortDate {
QString format(const QDate &date);
QString today();
// The stored form of a typed date: day/month with a year of two or four digits (or none: this
// year), separated by '/', '.' or '-', or year-month-day; nothing when it is no real day.
std::optional<QString> parse(const QString &typed);
// The message for a box that holds no real day, named by its label.
QString invalidText(const QString &label);
} // namespace ShortDate
