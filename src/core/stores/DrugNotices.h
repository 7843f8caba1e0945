#pragma once

#include "core/db/Database.h"

#include <QDate>
#include <QString>

// What the main window tells about the drugs when it opens, each notice once a day on each desk
// (the desk's settings file remembers the day): the lots near their expiry, and the REV's
// alignment of the stock due.
namespace DrugNotices {

// The notice of the lots with packs left that expire within 60 days of `today` (or already
// did), one line each; empty when there is none.
QString expiringLots(const Connection &db, const QDate &today);

enum class Notice { ExpiringLots, StockAlignment };
// Whether the desk has not shown the notice on `today` yet; marks it shown.
bool firstTimeToday(Notice notice, const QDate &today);

} // namespace DrugNotices
