#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Amounts as the lists and the browser read them straight from a row of Fatture.
namespace StoredAmount {

// The plain text of a stored amount: empty when absent, the clinic's form when a number, and
// the stored text itself when the column holds something else.
QString text(const QVariant &value);

} // namespace StoredAmount

// The same texts for a long list, where the same few fees come back on row after row: each
// amount is written out once.
class StoredAmountTexts
{
public:
    QString text(const QVariant &value);

private:
    QHash<double, QString> m_written;
};

// A running total of many amounts that keeps the error of each addition, so that a long list
// of amounts in cents still adds up to a total in cents ("472", not "471,99999999999994").
class AmountTotal
{
public:
    void add(double amount);
    double value() const { return m_sum + m_error; }
    // The sum of the additions as rounded, and what they rounded away.
    double sum() const { return m_sum; }
    double error() const { return m_error; }

private:
    double m_sum = 0;
    double m_error = 0;
};
