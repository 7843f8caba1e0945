#include "core/stores/Patients.h"

#include "core/db/Engine.h"

namespace Patients {

Patient fromRow(const Query &row)
{
    const auto text = [&row](const QString &column) { return row.text(column); };
    Patient patient;
    patient.code = row.value(QStringLiteral("Codice_paziente")).toLongLong();
    patient.name = text(QStringLiteral("Nome"));
    patient.species = text(QStringLiteral("Specie"));
    patient.breed = text(QStringLiteral("Razza"));
    patient.sex = text(QStringLiteral("Sesso"));
    patient.age = text(QStringLiteral("Età"));
    patient.weight = text(QStringLiteral("Peso"));
    patient.ownerCode = text(QStringLiteral("Codice_cliente"));
    patient.tattoo = text(QStringLiteral("Numero_tatuaggio"));
    patient.microchip = text(QStringLiteral("Numero_microchip"));
    patient.enteredOn = text(QStringLiteral("Data_inserimento"));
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
                        .arg(Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome")), tail));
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
    return Sql::insert(db, QStringLiteral("Animali"),
                       {
                           {QStringLiteral("Nome"), patient.name},
                           {QStringLiteral("Specie"), patient.species},
                           {QStringLiteral("Razza"), patient.breed},
                           {QStringLiteral("Sesso"), patient.sex},
                           {QStringLiteral("Età"), patient.age},
                           {QStringLiteral("Peso"), patient.weight},
                           {QStringLiteral("Codice_cliente"), patient.ownerCode},
                           {QStringLiteral("Numero_tatuaggio"), patient.tattoo},
                           {QStringLiteral("Numero_microchip"), patient.microchip},
                           {QStringLiteral("Data_inserimento"), patient.enteredOn},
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
        QStringLiteral("Codice_paziente"),
        QStringLiteral("Nome"),
        QStringLiteral("Specie"),
        QStringLiteral("Razza"),
        QStringLiteral("Sesso"),
        QStringLiteral("Data_inserimento"),
        QStringLiteral("Età"),
        QStringLiteral("Peso"),
        QStringLiteral("Codice_cliente"),
        QStringLiteral("Numero_tatuaggio"),
        QStringLiteral("Numero_microchip"),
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
    return ListRows::open(
        {QStringLiteral("Animali"), wholeListColumns(), {QStringLiteral("Codice_paziente")}},
        sizes);
}

std::unique_ptr<ListRows> byNameRows(const QString &name, const ListRows::Sizes &sizes)
{
    ListQuery query{QStringLiteral("Animali"),
                    {QStringLiteral("Codice_cliente"), QStringLiteral("Nome"),
                     QStringLiteral("Specie"), QStringLiteral("Razza"), QStringLiteral("Sesso"),
                     QStringLiteral("Età"), QStringLiteral("Peso")},
                    {QStringLiteral("Codice_paziente")}};
    query.where = Sql::matches(QStringLiteral("Nome"), QStringLiteral(":nome"));
    query.values = Sql::matchValues(QStringLiteral(":nome"), name, Engine::isServer());
    return ListRows::open(query, sizes);
}

std::unique_ptr<ListRows> ofOwnerRows(const QString &ownerCode, const ListRows::Sizes &sizes)
{
    ListQuery query{QStringLiteral("Animali"),
                    {QStringLiteral("Nome"), QStringLiteral("Specie"), QStringLiteral("Razza"),
                     QStringLiteral("Sesso"), QStringLiteral("Età"), QStringLiteral("Peso")},
                    {QStringLiteral("Codice_paziente")}};
    query.where = QStringLiteral("Codice_cliente = :owner");
    query.values = {{QStringLiteral(":owner"), ownerCode}};
    return ListRows::open(query, sizes);
}

} // namespace Patients
