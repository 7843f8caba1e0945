/*
 * Keeps the pet registry's data of an animal, which lie in columns of the patient's own row.
 * ofPatient() reads them by the patient's code, and ofMicrochip() finds that code from a chip
 * number and then goes through ofPatient(). write() changes these columns through the trail.
 * Passport numbers are brought to their plain form by passportNumber(), which write() does not
 * call itself.
 */
#include "core/stores/PetRegistry.h"

#include "core/db/columns/PatientColumns.h"
#include "core/stores/Trail.h"

#include <QRegularExpression>

namespace PetRegistry {

namespace Column = PatientColumns;

const QStringList &states()
{
    static const QStringList list{
        QStringLiteral("Da registrare"), QStringLiteral("Registrato"), QStringLiteral("Trasferito"),
        QStringLiteral("Smarrito"),      QStringLiteral("Deceduto"),
    };
    return list;
}

// Capitals are made and blanks and hyphens removed before the form is tested: "it 123-456" becomes
// "IT123456" and passes, while "IT12345" has one character too few after the country. An empty
// result is a value, not std::nullopt, so a number can be cleared.
std::optional<QString> passportNumber(const QString &typed)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[A-Z0-9]{6,13}$"));
    QString plain = typed.toUpper();
    plain.remove(QRegularExpression(QStringLiteral(R"([\s-])")));
    if (plain.isEmpty() || form.match(plain).hasMatch())
        return plain;
    return std::nullopt;
}

std::optional<RegistryEntry> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = :code")
                        .arg(Column::ChipImplantedOn, Column::RegisteredOn, Column::RegistryState,
                             Column::Passport, Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), patientCode);
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    // When no row has the code, `failed` is false and the result is still empty.
    if (!ok || !query.next())
        return std::nullopt;
    RegistryEntry entry;
    // A text that is not an ISO date, the empty one included, gives an invalid QDate, which stands
    // for "no day".
    entry.chipImplantedOn = QDate::fromString(query.text(Column::ChipImplantedOn), Qt::ISODate);
    entry.registeredOn = QDate::fromString(query.text(Column::RegisteredOn), Qt::ISODate);
    entry.state = query.text(Column::RegistryState);
    entry.passport = query.text(Column::Passport);
    return entry;
}

std::optional<RegistryEntry> ofMicrochip(const Connection &db, const QString &chip)
{
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chip ORDER BY %1 LIMIT 1")
                        .arg(Column::Code, Column::Table, Column::Microchip));
    query.bind(QStringLiteral(":chip"), chip);
    if (!query.exec() || !query.next())
        return std::nullopt;
    std::optional<RegistryEntry> entry = ofPatient(db, query.value(Column::Code).toLongLong());
    // A row exists for each patient, registered or not, so four blank fields count as no registry
    // data.
    if (entry && !entry->chipImplantedOn.isValid() && !entry->registeredOn.isValid() &&
        entry->state.isEmpty() && entry->passport.isEmpty())
        return std::nullopt;
    return entry;
}

Outcome write(const Connection &db, qint64 patientCode, const RegistryEntry &entry)
{
    // A missing day is written as an empty text rather than NULL, and ofPatient() reads it back as
    // an invalid date.
    const auto day = [](const QDate &date) {
        return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QString());
    };
    return outcomeOfRows(Trail::update(db, Column::Table,
                                       {{Column::ChipImplantedOn, day(entry.chipImplantedOn)},
                                        {Column::RegisteredOn, day(entry.registeredOn)},
                                        {Column::RegistryState, entry.state},
                                        {Column::Passport, entry.passport}},
                                       {Column::Code, patientCode}));
}

} // namespace PetRegistry
