#include "core/ShortDate.h"

#include "core/Clock.h"

#include <QRegularExpression>

namespace ShortDate {

QString format(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yy"));
}

QString today()
{
    return format(Clock::today());
}

std::optional<QDate> day(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.captured(3).toInt();
    if (match.captured(3).size() == 2) {
        const int century = Clock::currentYear() / 100 * 100;
        year += century;
        if (year > Clock::currentYear())
            year -= 100;
    }
    const QDate found(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!found.isValid())
        return std::nullopt;
    return found;
}

} // namespace ShortDate
