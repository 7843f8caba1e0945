#pragma once

#include <QDate>
#include <QString>

// Dates are stored and compared as text "dd/mm/yy".
namespace ShortDate {
QString format(const QDate &date);
QString today();
} // namespace ShortDate
