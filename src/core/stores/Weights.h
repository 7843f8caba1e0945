#pragma once

#include "core/db/Database.h"
#include "core/stores/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One weighing of an animal, a row of Pesi.
struct Weight
{
    qint64 code = 0;        // codice
    qint64 patientCode = 0; // codice_paziente
    QDate day;              // data
    double kg = 0;          // peso
    QString by;             // registrato_da: the login's user name
};

// The weights of the animals. The animal's own Peso shows the latest weighing, written in the
// transaction that adds one.
namespace Weights {

// The heaviest weight the clinic records, in kilograms.
inline constexpr double MostKg = 2000.0;

// A typed weight in kilograms: digits with a decimal comma (or point), up to three decimals,
// more than zero and at most MostKg; nothing otherwise.
std::optional<double> parseKg(const QString &typed);
// The message for a weight that parseKg() refuses.
QString invalidText();
// A weight as the clinic writes it: the decimal comma, no trailing zeros ("12,5").
QString kgText(double kg);

// The patient's weighings from the oldest to the latest (by day, then as entered).
QList<Weight> ofPatient(const Connection &db, qint64 patientCode, bool *failed = nullptr);
// Adds the weighing and sets the animal's Peso to its latest weight, in one transaction;
// Missing when no animal has that code.
Outcome add(const Connection &db, const Weight &weight);
// The same inside the caller's transaction, for a weighing recorded with the visit's card;
// false after reporting the failure.
bool record(const Connection &db, const Weight &weight);

} // namespace Weights
