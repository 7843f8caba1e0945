/*
 * Turns amounts read from a database row into text and keeps a running total of many amounts
 * without drift. A null gives an empty text, a number goes through Money::text, and a value of
 * another type is shown as stored. The caching variant hands those other types to the plain
 * function.
 */
#include "core/stores/StoredAmount.h"

#include "core/Money.h"

#include <cmath>

namespace StoredAmount {

QString text(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Money::text(value.toDouble());
    default:
        return value.toString();
    }
}

} // namespace StoredAmount

QString StoredAmountTexts::text(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        break;
    default:
        return StoredAmount::text(value);
    }
    const double amount = value.toDouble();
    auto written = m_written.constFind(amount);
    if (written == m_written.constEnd())
        written = m_written.insert(amount, Money::text(amount));
    return *written;
}

void AmountTotal::add(double amount)
{
    // Neumaier's compensated sum: what each addition rounds away is kept apart and added last.
    const double sum = m_sum + amount;
    // The larger operand keeps its leading digits in the sum, so what was lost is recovered from
    // the smaller one.
    if (std::fabs(m_sum) >= std::fabs(amount))
        m_error += (m_sum - sum) + amount;
    else
        m_error += (amount - sum) + m_sum;
    m_sum = sum;
}
