#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/db/TextRows.h"
#include "core/stores/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One row of Animali.
struct Patient
{
    qint64 code = 0;   // Codice_paziente
    QString name;      // Nome
    QString species;   // Specie
    QString breed;     // Razza
    QString sex;       // Sesso
    QString age;       // Età
    QString weight;    // Peso
    QString ownerCode; // Codice_cliente: the owner's code, kept as text
    QString tattoo;    // Numero_tatuaggio
    QString microchip; // Numero_microchip
    QString enteredOn; // Data_inserimento
};

// The clinic's patients. Names are compared ignoring letter case, accented letters included;
// patients come in the order they were entered. Each read reports a database failure to the
// user itself; `failed` (when given) tells a failure apart from "nothing found".
namespace Patients {

// A row of a SELECT * on Animali, as a patient.
Patient fromRow(const Query &row);

// Every patient of that owner.
QList<Patient> ofOwner(const Connection &db, const QString &ownerCode, bool *failed = nullptr);
// Every patient of that owner with that name.
QList<Patient> ofOwnerByName(const Connection &db, const QString &ownerCode, const QString &name,
                             bool *failed = nullptr);
// The patient with that code.
std::optional<Patient> byCode(const Connection &db, qint64 code, bool *failed = nullptr);
// The first patient of that owner with that name.
std::optional<Patient> firstOfOwner(const Connection &db, const QString &ownerCode,
                                    const QString &name, bool *failed = nullptr);

// Appends the patient (its code is ignored); the new code, or -1 after reporting the failure.
qint64 insert(const Connection &db, const Patient &patient);
// Writes every column of the patient with that code except its owner.
Outcome update(const Connection &db, const Patient &patient);
// Deletes the patient, its open recalls cancelled with it (its other rows stay), in one
// transaction.
Outcome remove(const Connection &db, qint64 code);

// Every patient in stored order, each row the columns of wholeListColumns() as text, in one
// compact buffer. Read straight from the engine: a hundred and fifty thousand patients list
// quickly.
TextRows wholeListRows(const Connection &db, bool *failed = nullptr);
// The same rows read as the list shows them (see ListRows); nullptr after reporting a failure.
std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes = ListRows::Sizes());
const QStringList &wholeListColumns();
// Every patient with that name, whoever the owner, as RicercaP lists them (owner code, name,
// species, breed, sex, age, weight), read as the list shows them (see ListRows); nullptr after
// reporting a failure.
std::unique_ptr<ListRows> byNameRows(const QString &name,
                                     const ListRows::Sizes &sizes = ListRows::Sizes());
// The patients of ofOwner() as the client's card lists them (name, species, breed, sex, age,
// weight), read as the list shows them (see ListRows); nullptr after reporting a failure.
std::unique_ptr<ListRows> ofOwnerRows(const QString &ownerCode,
                                      const ListRows::Sizes &sizes = ListRows::Sizes());

} // namespace Patients
