/*
 * Reads the two lists a printed history takes from other tables, the record cards of a patient and
 * the drug sales of a client. Both functions run one query, set `failed` when the caller gave it,
 * and return an empty list on failure, so `failed` alone tells an error from no rows.
 */
#include "core/stores/PatientHistory.h"

#include "core/ShortDate.h"
#include "core/db/columns/DrugSaleColumns.h"
#include "core/db/columns/RecordCardColumns.h"

#include <algorithm>

namespace PatientHistory {

QList<RecordCard> cards(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :patient ORDER BY %3")
                        .arg(RecordCardColumns::Table, RecordCardColumns::PatientCode,
                             RecordCardColumns::Number));
    // The patient's code is bound as text here, whereas drugSales() binds the client's code as a
    // number.
    query.bind(QStringLiteral(":patient"), QString::number(patientCode));
    QList<RecordCard> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(RecordCards::fromRow(query));
    // The query orders by card number and the stable sort keeps that order within a day: cards 7
    // and 9 of one day stay 7, 9 even if card 8 has an earlier day and moves ahead.
    std::stable_sort(found.begin(), found.end(), [](const RecordCard &a, const RecordCard &b) {
        const std::optional<QDate> first = ShortDate::day(a.date);
        const std::optional<QDate> second = ShortDate::day(b.date);
        // A readable day goes before an unreadable one. Two unreadable days compare as equal,
        // which the sort needs for a consistent order.
        if (!first || !second)
            return first.has_value() && !second.has_value();
        return *first < *second;
    });
    return found;
}

QList<DrugSale> drugSales(const Connection &db, qint64 clientCode, bool *failed)
{
    // The table has no code: its rows' own numbers, on either engine, keep the order of entry.
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :client ORDER BY rowid")
                        .arg(DrugSaleColumns::Table, DrugSaleColumns::ClientCode));
    query.bind(QStringLiteral(":client"), clientCode);
    QList<DrugSale> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        DrugSale sale;
        sale.drug = query.text(DrugSaleColumns::Drug);
        sale.quantity = query.text(DrugSaleColumns::Quantity);
        sale.date = query.text(DrugSaleColumns::Date);
        sale.price = query.text(DrugSaleColumns::Price);
        sale.clientCode = query.value(DrugSaleColumns::ClientCode).toLongLong();
        found.append(sale);
    }
    return found;
}

} // namespace PatientHistory
