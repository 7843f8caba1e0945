#pragma once

#include "core/db/Database.h"
#include "core/stores/Outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the national pet registry (SINAC) knows of an animal, kept on its row of Animali.
struct RegistryEntry
{
    QDate chipImplantedOn; // data_impianto_microchip
    QDate registeredOn;    // data_registrazione_sinac
    QString state;         // stato_sinac: one of PetRegistry::states()
    QString passport;      // numero_passaporto, in its plain form ("IT" and letters or digits)
};

namespace PetRegistry {

// The registration's states, the first an animal's before any.
const QStringList &states();
// A passport number in its plain form (capitals, no blanks): the issuing country's two
// letters and six to thirteen letters or digits. Nothing when it has another form; an empty
// text is an empty number.
std::optional<QString> passportNumber(const QString &typed);

std::optional<RegistryEntry> ofPatient(const Connection &db, qint64 patientCode,
                                       bool *failed = nullptr);
// The registry's data of the first animal that carries that microchip number; nothing when none
// does, or when it has none of them (or after reporting a failure).
std::optional<RegistryEntry> ofMicrochip(const Connection &db, const QString &chip);
Outcome write(const Connection &db, qint64 patientCode, const RegistryEntry &entry);

} // namespace PetRegistry
