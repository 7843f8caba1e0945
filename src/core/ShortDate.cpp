#include "core/ShortDate.h"

#include "core/Clock.h"

namespace ShortDate {

QString format(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yy"));
}

QString today()
{
    return format(Clock::today());
}

} // namespace ShortDate
