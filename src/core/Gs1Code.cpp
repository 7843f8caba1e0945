#include "core/Gs1Code.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

constexpr QChar GroupSeparator(0x1D);
constexpr qsizetype GtinLength = 14;
constexpr qsizetype ExpiryLength = 6;
constexpr qsizetype LongestLot = 20;

// YYMMDD as GS1 writes it: the years 2000 to 2099, a day 00 for the month's last day.
QDate expiryOf(const QString &digits)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{6}$"));
    if (!shape.match(digits).hasMatch())
        return {};
    const int year = 2000 + digits.left(2).toInt();
    const int month = digits.mid(2, 2).toInt();
    const int day = digits.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return {};
    if (day == 0)
        return QDate(year, month, 1).addMonths(1).addDays(-1);
    return {year, month, day};
}

// Where a lot typed without its group separator ends: before a GTIN or an expiry that ends the
// text, when what is left before it is a lot.
qsizetype lotEnd(const QString &text, qsizetype start)
{
    const qsizetype end = text.size();
    for (const auto &[ai, length] : {std::pair{QStringLiteral("17"), ExpiryLength},
                                     std::pair{QStringLiteral("01"), GtinLength}}) {
        const qsizetype at = end - 2 - length;
        if (at > start && text.mid(at, 2) == ai) {
            const QString value = text.mid(at + 2);
            const bool fits = ai == QLatin1String("17")
                                  ? expiryOf(value).isValid()
                                  : std::all_of(value.cbegin(), value.cend(),
                                                [](QChar c) { return c.isDigit(); });
            if (fits) {
                // Both may follow: "10LOT1701...17..." is read from the end.
                const qsizetype earlier = lotEnd(text.left(at), start);
                return earlier < at ? earlier : at;
            }
        }
    }
    return end;
}

// The text without what the scanner adds before it, the identifiers' brackets made plain and
// the separators of a printed code as group separators.
QString plain(QString text)
{
    text = text.trimmed();
    for (const char *prefix : {"]d2", "]C1", "]Q3", "]e0"}) {
        if (text.startsWith(QLatin1String(prefix)))
            text.remove(0, 3);
    }
    if (text.startsWith(QLatin1Char('('))) {
        // "(01)08012345000011(17)270600(10)AB12": each bracket a new element.
        text.replace(QLatin1Char('('), GroupSeparator);
        text.remove(QLatin1Char(')'));
    }
    while (text.startsWith(GroupSeparator))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<Gs1Code> Gs1Code::parse(const QString &typed)
{
    const QString text = plain(typed);
    Gs1Code code;
    bool expirySeen = false;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at) == GroupSeparator) {
            ++at;
            continue;
        }
        const QString ai = text.mid(at, 2);
        at += 2;
        if (ai == QLatin1String("01")) {
            const QString value = text.mid(at, GtinLength);
            if (value.size() != GtinLength ||
                !std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); }))
                return std::nullopt;
            code.gtin = value;
            at += GtinLength;
        } else if (ai == QLatin1String("17")) {
            code.expiry = expiryOf(text.mid(at, ExpiryLength));
            if (!code.expiry.isValid())
                return std::nullopt;
            expirySeen = true;
            at += ExpiryLength;
        } else if (ai == QLatin1String("10")) {
            qsizetype end = text.indexOf(GroupSeparator, at);
            if (end < 0)
                end = lotEnd(text, at);
            code.lot = text.mid(at, end - at);
            if (code.lot.isEmpty() || code.lot.size() > LongestLot)
                return std::nullopt;
            at = end;
        } else {
            return std::nullopt;
        }
    }
    if (code.gtin.isEmpty())
        return std::nullopt;
    Q_UNUSED(expirySeen);
    return code;
}
