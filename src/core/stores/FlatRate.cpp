/*
 * Decides whether an invoice is in the flat-rate regime, works out its amounts and wraps text into
 * lines. The amounts are split and rounded first, and the stamp duty is then judged on those
 * rounded figures.
 */
#include "core/stores/FlatRate.h"

#include "core/Money.h"

#include <cmath>

namespace FlatRate {

bool applies(const Invoice &invoice)
{
    return invoice.regime == FlatRateRegime;
}

QString regimeOf(const Invoice &invoice)
{
    return applies(invoice) ? FlatRateRegime : OrdinaryRegime;
}

// Compared in whole cents and strictly: 75.95 + 1.52 is 7747 and owes nothing, 75.96 + 1.52 is
// 7748 and does.
bool stampDue(double taxable, double enpav)
{
    return std::llround(taxable * 100) + std::llround(enpav * 100) > StampThresholdCents;
}

qint64 chargedStampCents(const Invoice &invoice)
{
    if (!applies(invoice) || !invoice.stamp || !invoice.stampCharged)
        return 0;
    return std::llround(*invoice.stamp * 100);
}

// A sum of 102 gives taxable 100 and ENPAV 2; the stamp is due, and the total is 104 if charged,
// otherwise 102.
Amounts amounts(double sum, bool legalPerson, bool stampCharged)
{
    Amounts amounts;
    amounts.regime = FlatRateRegime;
    amounts.taxable = Money::round(sum * 100 / 102, 2);
    amounts.enpav = Money::round(sum * 2 / 102, 2);
    amounts.vat = 0;
    amounts.total = sum;
    if (stampDue(amounts.taxable, amounts.enpav)) {
        amounts.stamp = StampDuty;
        amounts.stampCharged = stampCharged;
        if (stampCharged)
            amounts.total = sum + StampDuty;
    }
    if (legalPerson) {
        amounts.withholding = 0.0;
        amounts.invoiceTotal = amounts.total;
    }
    return amounts;
}

// A word longer than `width` is not broken and gets its own line.
QStringList wrapped(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace FlatRate
