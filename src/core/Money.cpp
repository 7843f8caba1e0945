#include "core/Money.h"

#include <algorithm>

#include <cmath>

namespace Money {

namespace {

// 10^n for 0 <= n <= 22 is exact in a double.
double powerOfTen(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

// Fixed-point text with a comma and without trailing zeros.
QString plain(double value, int decimals)
{
    QString digits = QString::number(value, 'f', decimals);
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    if (digits == QLatin1String("-0"))
        digits = QStringLiteral("0");
    return digits.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

std::optional<double> parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    QString c; // the same number in the C locale's form
    qsizetype i = 0;
    if (trimmed.at(0) == QLatin1Char('+') || trimmed.at(0) == QLatin1Char('-')) {
        c += trimmed.at(0);
        ++i;
    }
    bool digits = false;
    bool comma = false;
    for (; i < trimmed.size(); ++i) {
        const QChar ch = trimmed.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            digits = true;
            c += ch;
        } else if (ch == QLatin1Char(',') && !comma) {
            comma = true;
            c += QLatin1Char('.');
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = c.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double round(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 15)
        return value;
    const double p = powerOfTen(decimals);
    if (std::fabs(value) * p >= 4503599627370496.0) // 2^52: no fraction left to round
        return value;
    // The exact floor of value * p, corrected for the rounding of the product.
    double floor = std::floor(value * p);
    if (std::fma(value, p, -floor) < 0)
        floor -= 1.0;
    else if (std::fma(value, p, -(floor + 1.0)) >= 0)
        floor += 1.0;
    // The sign of value * p - (floor + 1/2), computed exactly by one fused operation.
    const double fromMiddle = std::fma(value, p, -(floor + 0.5));
    double n = floor;
    if (fromMiddle > 0 || (fromMiddle == 0 && std::fmod(floor, 2.0) != 0))
        n = floor + 1.0;
    const double rounded = n / p;
    return rounded == 0 ? 0.0 : rounded;
}

QString format(double value, int decimals)
{
    return plain(round(value, decimals), decimals);
}

QString text(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    // Fifteen significant digits first, so that 0.1 + 0.2 reads 0,3.
    const double significant = QString::number(value, 'g', 15).toDouble();
    return plain(significant, decimals);
}

QString text(const std::optional<double> &value)
{
    return value ? text(*value) : QString();
}

} // namespace Money
