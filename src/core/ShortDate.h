#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates are stored and compared as text "dd/mm/yy".
namespace ShortDate {
QString format(const QDate &date);
QString today();
// The day an invoice date names: "dd/mm/yy" or "dd/mm/yyyy" (one-digit day and month too); a
// two-digit year is in this century unless that would be after the current year. Nothing when
// the text is no date or names a day that does not exist ("31/02/26").
std::optional<QDate> day(const QString &text);
} // namespace ShortDate
