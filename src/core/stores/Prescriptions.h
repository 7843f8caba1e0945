#pragma once

#include "core/db/Database.h"

#include <QList>
#include <QString>

#include <optional>

// A drug of a prescription.
struct PrescriptionLine
{
    QString aic;
    QString name; // the catalogue's name and package, when read back
    int packs = 1;
    QString dosage;
    QString duration;
};

// An electronic veterinary prescription as the vet received it from the REV, for an animal at
// a visit: its number and PIN, its day and its drugs.
struct Prescription
{
    qint64 code = 0;
    qint64 patientCode = 0;
    qint64 clientCode = 0;
    qint64 cardNumber = 0; // the visit's record card; 0 for none
    QString number;        // 13 digits
    QString pin;           // 4 digits
    QString day;           // yyyy-MM-dd
    QString who;
    QList<PrescriptionLine> lines;
};

namespace Prescriptions {

// What keeps the prescription from being stored, in Italian; empty when nothing does.
QString problem(const Prescription &prescription);
// Stores the prescription and its drugs in one transaction; its code, or -1 after reporting
// the failure.
qint64 store(const Connection &db, const Prescription &prescription);
// The prescription with its drugs and their names; `failed` tells a failure apart.
std::optional<Prescription> byCode(const Connection &db, qint64 code, bool *failed = nullptr);

} // namespace Prescriptions
