/*
 * Turns dates into dd/MM/yy text and reads typed text back in two ways. parse passes what it read
 * through format, so its result has a two-digit year; day returns the date itself and places
 * two-digit years by the current year, not by the fixed split at 30.
 */
#include "core/ShortDate.h"

#include "core/Clock.h"

#include <QRegularExpression>

namespace {

// A two-digit year means 2000 to 2029 or 1930 to 1999, as the clinic's dates always have.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    // A one-digit year comes here too: 5 gives 2005.
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

namespace ShortDate {

QString format(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yy"));
}

QString today()
{
    return format(Clock::today());
}

std::optional<QString> parse(const QString &typed)
{
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{1,2}|\\d{4}))?$"));
    // The back-reference wants the same separator twice: 2026-04-07 matches, 2026-04/07 does not.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString text = typed.trimmed();
    QDate date;
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    } else if (const QRegularExpressionMatch d = dayFirst.match(text); d.hasMatch()) {
        const int year = d.captured(3).isEmpty() ? Clock::currentYear() : fullYear(d.captured(3));
        date = QDate(year, d.captured(2).toInt(), d.captured(1).toInt());
    }
    // Text that fits neither pattern leaves date null and ends here, as do impossible days like
    // 31/02.
    if (!date.isValid())
        return std::nullopt;
    return format(date);
}

QString invalidText(const QString &label)
{
    return label +
           QStringLiteral(" non valida: scriverla come giorno/mese/anno, per esempio 07/04/2026");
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
        // If the current year is 2026, century is 2000: 26 stays 2026, while 27 becomes 2027, is
        // too late and drops to 1927.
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
