#include "core/stores/Patients.h"

#include "core/db/Engine.h"
#include "core/db/columns/PatientColumns.h"

namespace Patients {

Patient fromRow(const Query &row)
{
    const auto text = [&row](const QString &column) { return row.text(column); };
    Patient patient;
    patient.code = row.value(PatientColumns::Code).toLongLong();
    patient.name = text(PatientColumns::Name);
    patient.species = text(PatientColumns::Species);
    patient.breed = text(PatientColumns::Breed);
    patient.sex = text(PatientColumns::Sex);
    patient.age = text(PatientColumns::Age);
    patient.weight = text(PatientColumns::Weight);
    patient.ownerCode = text(PatientColumns::OwnerCode);
    patient.tattoo = text(PatientColumns::Tattoo);
    patient.microchip = text(PatientColumns::Microchip);
    patient.enteredOn = text(PatientColumns::EnteredOn);
    return patient;
}

namespace {

QList<Patient> run(Query &query, bool *failed)
{
    QList<Patient> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromRow(query));
    return found;
}

Query ownerAndName(const Connection &db, const QString &ownerCode, const QString &name,
                   const QString &tail)
{
    Query query(db, QStringLiteral("SELECT * FROM Animali WHERE Codice_cliente = :owner AND %1 "
                                   "ORDER BY Codice_paziente%2")
                        .arg(Sql::matches(PatientColumns::Name, QStringLiteral(":nome")), tail));
    query.bind(QStringLiteral(":owner"), ownerCode);
    query.bindMatch(QStringLiteral(":nome"), name);
    return query;
}

Outcome outcome(Query &query)
{
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

} // namespace

QList<Patient> ofOwner(const Connection &db, const QString &ownerCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Animali WHERE Codice_cliente = :owner "
                                   "ORDER BY Codice_paziente"));
    query.bind(QStringLiteral(":owner"), ownerCode);
    return run(query, failed);
}

QList<Patient> ofOwnerByName(const Connection &db, const QString &ownerCode, const QString &name,
                             bool *failed)
{
    Query query = ownerAndName(db, ownerCode, name, QString());
    return run(query, failed);
}

std::optional<Patient> firstOfOwner(const Connection &db, const QString &ownerCode,
                                    const QString &name, bool *failed)
{
    Query query = ownerAndName(db, ownerCode, name, QStringLiteral(" LIMIT 1"));
    const QList<Patient> found = run(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

qint64 insert(const Connection &db, const Patient &patient)
{
    return Sql::insert(db, PatientColumns::Table,
                       {
                           {PatientColumns::Name, patient.name},
                           {PatientColumns::Species, patient.species},
                           {PatientColumns::Breed, patient.breed},
                           {PatientColumns::Sex, patient.sex},
                           {PatientColumns::Age, patient.age},
                           {PatientColumns::Weight, patient.weight},
                           {PatientColumns::OwnerCode, patient.ownerCode},
                           {PatientColumns::Tattoo, patient.tattoo},
                           {PatientColumns::Microchip, patient.microchip},
                           {PatientColumns::EnteredOn, patient.enteredOn},
                       });
}

Outcome update(const Connection &db, const Patient &patient)
{
    Query query(db, QStringLiteral("UPDATE Animali SET Nome = :nome, Specie = :specie, "
                                   "Razza = :razza, Sesso = :sesso, \"Età\" = :eta, "
                                   "Peso = :peso, Numero_tatuaggio = :tatuaggio, "
                                   "Numero_microchip = :microchip, "
                                   "Data_inserimento = :data WHERE Codice_paziente = :code"));
    query.bind(QStringLiteral(":nome"), patient.name)
        .bind(QStringLiteral(":specie"), patient.species)
        .bind(QStringLiteral(":razza"), patient.breed)
        .bind(QStringLiteral(":sesso"), patient.sex)
        .bind(QStringLiteral(":eta"), patient.age)
        .bind(QStringLiteral(":peso"), patient.weight)
        .bind(QStringLiteral(":tatuaggio"), patient.tattoo)
        .bind(QStringLiteral(":microchip"), patient.microchip)
        .bind(QStringLiteral(":data"), patient.enteredOn)
        .bind(QStringLiteral(":code"), patient.code);
    return outcome(query);
}

Outcome remove(const Connection &db, qint64 code)
{
    Query query(db, QStringLiteral("DELETE FROM Animali WHERE Codice_paziente = :code"));
    query.bind(QStringLiteral(":code"), code);
    return outcome(query);
}

const QStringList &wholeListColumns()
{
    static const QStringList columns = {
        PatientColumns::Code,   PatientColumns::Name,      PatientColumns::Species,
        PatientColumns::Breed,  PatientColumns::Sex,       PatientColumns::EnteredOn,
        PatientColumns::Age,    PatientColumns::Weight,    PatientColumns::OwnerCode,
        PatientColumns::Tattoo, PatientColumns::Microchip,
    };
    return columns;
}

TextRows wholeListRows(const Connection &db, bool *failed)
{
    TextRows rows;
    const bool ok =
        Sql::textRows(db, QStringLiteral("SELECT * FROM Animali "), wholeListColumns(), rows);
    if (failed)
        *failed = !ok;
    if (!ok)
        rows.clear();
    return rows;
}

std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes)
{
    return ListRows::open({PatientColumns::Table, wholeListColumns(), {PatientColumns::Code}},
                          sizes);
}

std::unique_ptr<ListRows> byNameRows(const QString &name, const ListRows::Sizes &sizes)
{
    ListQuery query{PatientColumns::Table,
                    {PatientColumns::OwnerCode, PatientColumns::Name, PatientColumns::Species,
                     PatientColumns::Breed, PatientColumns::Sex, PatientColumns::Age,
                     PatientColumns::Weight},
                    {PatientColumns::Code}};
    query.where = Sql::matches(PatientColumns::Name, QStringLiteral(":nome"));
    query.values = Sql::matchValues(QStringLiteral(":nome"), name, Engine::isServer());
    return ListRows::open(query, sizes);
}

std::unique_ptr<ListRows> ofOwnerRows(const QString &ownerCode, const ListRows::Sizes &sizes)
{
    ListQuery query{PatientColumns::Table,
                    {PatientColumns::Name, PatientColumns::Species, PatientColumns::Breed,
                     PatientColumns::Sex, PatientColumns::Age, PatientColumns::Weight},
                    {PatientColumns::Code}};
    query.where = QStringLiteral("Codice_cliente = :owner");
    query.values = {{QStringLiteral(":owner"), ownerCode}};
    return ListRows::open(query, sizes);
}

} // namespace Patients
