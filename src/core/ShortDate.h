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
// The day an invoice date names: "dd/mm/yy" or "dd/mm/yyyy" (one-digit day and month too); a
// two-digit year is in this century unless that would be after the current year. Nothing when
// the text is no date or names a day that does not exist ("31/02/26").
std::optional<QDate> day(const QString &text);
} // namespace ShortDate
