/*
 * Finds the tax rate for a date by merging the fixed periods with those the studio keeps as text
 * in ClinicData. Stored text is parsed and filtered by the same check that judges a new period,
 * then merged and sorted. The lookup relies on that order, and a period has no end date: it lasts
 * until the next one starts.
 */
#include "core/tax/VatRates.h"

#include "core/db/columns/ClinicColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Invoices.h"

#include <QStringList>

#include <algorithm>

namespace VatRates {

namespace {

bool earlier(const Period &a, const Period &b)
{
    return a.from < b.from;
}

} // namespace

QList<Period> builtIn()
{
    // Keep these oldest first: problem takes the last entry as the limit for added dates.
    return {
        {QDate(1, 1, 1), Invoices::OldVatRate},
        {QDate(2011, 9, 17), 21},
        {QDate(2013, 10, 1), 22},
    };
}

QList<Period> added()
{
    return fromStoredText(ClinicData::read().value(ClinicKeys::AddedVatRates));
}

QList<Period> fromStoredText(const QString &text)
{
    QList<Period> periods;
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // A malformed entry is skipped on its own, so the others in the text still count.
        if (parts.size() != 2)
            continue;
        bool isNumber = false;
        const Period period{QDate::fromString(parts[0].trimmed(), Qt::ISODate),
                            parts[1].trimmed().toInt(&isNumber)};
        if (isNumber && problem(period).isEmpty())
            periods.append(period);
    }
    std::stable_sort(periods.begin(), periods.end(), earlier);
    return periods;
}

QString storedText(const QList<Period> &periods)
{
    QStringList entries;
    for (const Period &period : periods)
        entries << QStringLiteral("%1=%2").arg(period.from.toString(Qt::ISODate)).arg(period.rate);
    return entries.join(QLatin1Char(';'));
}

bool setAdded(const QList<Period> &periods)
{
    if (periods.isEmpty())
        return ClinicData::write(ClinicData::Values(), {ClinicKeys::AddedVatRates});
    return ClinicData::write({{ClinicKeys::AddedVatRates, storedText(periods)}});
}

QList<Period> merged(const QList<Period> &added)
{
    QList<Period> periods = builtIn();
    for (const Period &period : added) {
        // The search also covers periods appended by earlier turns of this loop, so of two added
        // periods with the same first day the later one in the list wins.
        const auto same = std::find_if(periods.begin(), periods.end(), [&period](const Period &p) {
            return p.from == period.from;
        });
        if (same != periods.end())
            same->rate = period.rate;
        else
            periods.append(period);
    }
    std::stable_sort(periods.begin(), periods.end(), earlier);
    return periods;
}

QList<Period> table()
{
    return merged(added());
}

int inForce(const QDate &day, const QList<Period> &table)
{
    int rate = Invoices::OldVatRate;
    for (const Period &period : table) {
        // The table must be sorted by date, since the first period starting after the day ends the
        // search. For 30/09/2013 the loop takes the old rate, then 21, and stops at 01/10/2013,
        // returning 21; the day after returns 22.
        if (period.from > day)
            break;
        rate = period.rate;
    }
    return rate;
}

int inForce(const QDate &day)
{
    return inForce(day, table());
}

QString problem(const Period &period)
{
    if (!period.from.isValid())
        return QStringLiteral("Data di inizio dell'aliquota non valida: scriverla come "
                              "giorno/mese/anno, per esempio 01/01/2027");
    // The limit itself is refused: 01/10/2013 gives a message, 02/10/2013 does not. Added rates
    // thus cannot alter the built-in periods.
    if (period.from <= builtIn().last().from)
        return QStringLiteral("Si aggiungono solo aliquote in vigore dopo il 01/10/2013");
    if (period.rate < 1 || period.rate > 99)
        return QStringLiteral("Aliquota IVA non valida: scrivere un numero intero da 1 a 99");
    return {};
}

} // namespace VatRates
