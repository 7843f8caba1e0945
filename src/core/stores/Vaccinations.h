#pragma once

#include "core/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

// One dose of a vaccine given to an animal, a row of Vaccinazioni.
struct Vaccination
{
    qint64 code = 0;        // codice
    qint64 patientCode = 0; // codice_paziente
    qint64 cardNumber = 0;  // numeroscheda: the visit's record card, 0 for none
    QDate day;              // data
    QString product;        // prodotto
    QString lot;            // lotto
    QDate lotExpiry;        // scadenza_lotto
    QString vet;            // medico
    QDate nextDue;          // prossima_dose: invalid when none is due
    QString by;             // registrato_da: the login's user name
};

namespace Vaccinations {

// The patient's vaccinations from the oldest (by day, then as entered).
QList<Vaccination> ofPatient(const Connection &db, qint64 patientCode, bool *failed = nullptr);
// Adds the dose; its new code, or -1 after reporting the failure.
qint64 add(const Connection &db, const Vaccination &dose);

} // namespace Vaccinations
