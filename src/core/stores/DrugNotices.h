#pragma once

#include "core/db/Database.h"

#include <QDate>
#include <QString>

// What the main window tells about the drugs when it opens: the lots near their expiry, once a
// day on each desk (the desk's settings file remembers the day).
namespace DrugNotices {

// The notice of the lots with packs left that expire within 60 days of `today` (or already
// did), one line each; empty when there is none.
QString expiringLots(const Connection &db, const QDate &today);

// Whether the desk has not shown the expiry notice on `today` yet; marks it shown.
bool firstTimeToday(const QDate &today);

} // namespace DrugNotices
