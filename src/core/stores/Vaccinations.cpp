/*
 * Reads and writes a patient's vaccine doses. ofPatient() runs one bound SELECT and turns each row
 * into a Vaccination, while add() passes the fields to Trail::insert() and returns its result. The
 * two mirror each other through dayValue() and dayOf(), so a date that is not set survives the
 * trip to the table and back.
 */
#include "core/stores/Vaccinations.h"

#include "core/db/columns/VaccinationColumns.h"
#include "core/stores/Trail.h"

namespace Vaccinations {

namespace Column = VaccinationColumns;

namespace {

// An invalid date becomes an empty string, not a NULL; dayOf() parses that back to an invalid
// QDate.
QVariant dayValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QString());
}

QDate dayOf(const Query &row, QLatin1StringView column)
{
    return QDate::fromString(row.text(column), Qt::ISODate);
}

} // namespace

QList<Vaccination> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :patient ORDER BY %3, %4")
                        .arg(Column::Table, Column::PatientCode, Column::Day, Column::Code));
    query.bind(QStringLiteral(":patient"), patientCode);
    QList<Vaccination> found;
    // An empty list can mean no doses or a failed query, so callers that care must pass `failed`,
    // which is set in both cases.
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        Vaccination dose;
        dose.code = query.value(Column::Code).toLongLong();
        dose.patientCode = query.value(Column::PatientCode).toLongLong();
        dose.cardNumber = query.value(Column::CardNumber).toLongLong();
        dose.day = dayOf(query, Column::Day);
        dose.product = query.text(Column::Product);
        dose.lot = query.text(Column::Lot);
        dose.lotExpiry = dayOf(query, Column::LotExpiry);
        dose.vet = query.text(Column::Vet);
        dose.nextDue = dayOf(query, Column::NextDue);
        dose.by = query.text(Column::By);
        found.append(dose);
    }
    return found;
}

qint64 add(const Connection &db, const Vaccination &dose)
{
    // dose.code is not sent. A card number of 0 or less goes in as a typed NULL, which ofPatient()
    // reads back as 0.
    return Trail::insert(
        db, Column::Table,
        {{Column::PatientCode, dose.patientCode},
         {Column::CardNumber, dose.cardNumber > 0 ? QVariant(dose.cardNumber)
                                                  : QVariant(QMetaType::fromType<qint64>())},
         {Column::Day, dayValue(dose.day)},
         {Column::Product, dose.product},
         {Column::Lot, dose.lot},
         {Column::LotExpiry, dayValue(dose.lotExpiry)},
         {Column::Vet, dose.vet},
         {Column::NextDue, dayValue(dose.nextDue)},
         {Column::By, dose.by}});
}

} // namespace Vaccinations
