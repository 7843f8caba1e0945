/*
 * Reads, writes and lists the rows of the patients' table. The reads that give Patient values go
 * through run(), which executes a query and turns its rows into patients with fromRow(), while the
 * list screens get text rows or a ListRows instead. insert(), update() and remove() each open a
 * transaction, change the row, leave a trail entry and commit last, so success is reported only
 * after the commit. They share changeableValues(), which keeps the columns of the row and those of
 * the trail in step.
 */
#include "core/stores/Patients.h"

#include "core/Rights.h"
#include "core/db/Engine.h"
#include "core/db/columns/PatientColumns.h"
#include "core/stores/Recalls.h"
#include "core/stores/Trail.h"

namespace Patients {

namespace Column = PatientColumns;

// Values are looked up by column name, so the order of the columns does not matter, but the query
// must select all of those read here.
Patient fromRow(const Query &row)
{
    Patient patient;
    patient.code = row.value(Column::Code).toLongLong();
    patient.name = row.text(Column::Name);
    patient.species = row.text(Column::Species);
    patient.breed = row.text(Column::Breed);
    patient.sex = row.text(Column::Sex);
    patient.age = row.text(Column::Age);
    patient.weight = row.text(Column::Weight);
    patient.ownerCode = row.text(Column::OwnerCode);
    patient.tattoo = row.text(Column::Tattoo);
    patient.microchip = row.text(Column::Microchip);
    patient.enteredOn = row.text(Column::EnteredOn);
    return patient;
}

namespace {

// `failed` is written on success too, so a caller may reuse one flag without resetting it. The
// query must have its values bound already.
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

// Builds and binds the query but does not execute it; run() does that. `tail` is joined directly
// to the ORDER BY column, so it must be empty or begin with a space, as " LIMIT 1" does.
Query ownerAndName(const Connection &db, const QString &ownerCode, const QString &name,
                   const QString &tail)
{
    Query query(db,
                QStringLiteral("SELECT * FROM %1 WHERE %2 = :owner AND %3 ORDER BY %4%5")
                    .arg(Column::Table, Column::OwnerCode,
                         Sql::matches(Column::Name, QStringLiteral(":nome")), Column::Code, tail));
    query.bind(QStringLiteral(":owner"), ownerCode);
    query.bindMatch(QStringLiteral(":nome"), name);
    return query;
}

// Serves the DELETE, which runs as a Query of its own and so has no row count at hand as
// Sql::update() gives. No affected row means that no row had the code.
Outcome outcome(Query &query)
{
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

} // namespace

QList<Patient> ofOwner(const Connection &db, const QString &ownerCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :owner ORDER BY %3")
                        .arg(Column::Table, Column::OwnerCode, Column::Code));
    query.bind(QStringLiteral(":owner"), ownerCode);
    return run(query, failed);
}

QList<Patient> ofOwnerByName(const Connection &db, const QString &ownerCode, const QString &name,
                             bool *failed)
{
    Query query = ownerAndName(db, ownerCode, name, QString());
    return run(query, failed);
}

std::optional<Patient> byCode(const Connection &db, qint64 code, bool *failed)
{
    Query query(
        db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :code").arg(Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), code);
    const QList<Patient> found = run(query, failed);
    // An empty list comes from a failure as well as from an unknown code; `failed`, already set by
    // run(), tells them apart.
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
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

namespace {

// Every column a patient's screen changes: all but the owner's.
Sql::Values changeableValues(const Patient &patient)
{
    // The registry columns that PetRegistry writes on the same table are not listed either, so
    // saving a patient leaves them as they are.
    return {
        {Column::Name, patient.name},
        {Column::Species, patient.species},
        {Column::Breed, patient.breed},
        {Column::Sex, patient.sex},
        {Column::Age, patient.age},
        {Column::Weight, patient.weight},
        {Column::Tattoo, patient.tattoo},
        {Column::Microchip, patient.microchip},
        {Column::EnteredOn, patient.enteredOn},
    };
}

} // namespace

// The owner's code is added here because changeableValues() leaves it out: a new row needs its
// owner, while update() must not touch it.
qint64 insert(const Connection &db, const Patient &patient)
{
    Sql::Values values = changeableValues(patient);
    values.append({Column::OwnerCode, patient.ownerCode});
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 code = Sql::insert(db, Column::Table, values);
    // The trail entry needs the new code, so it follows the insert. The conditions stop at the
    // first failure, so commit() is not reached unless both the row and its entry were written.
    if (code < 0 || !Trail::inserted(db, Column::Table, code, values) || !transaction.commit())
        return -1;
    return code;
}

Outcome update(const Connection &db, const Patient &patient)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return Outcome::Failed;
    const Sql::Values values = changeableValues(patient);
    // The old values must be read before the UPDATE overwrites them, since Trail::changed() is
    // given both the old and the new ones.
    const std::optional<Sql::Values> before =
        Trail::current(db, Column::Table, {Column::Code, patient.code}, values);
    if (!before)
        return Outcome::Failed;
    const Outcome updated =
        outcomeOfRows(Sql::update(db, Column::Table, values, {Column::Code, patient.code}));
    // With no row of that code there is nothing to put in the trail, so Missing is returned
    // without a commit.
    if (updated != Outcome::Done)
        return updated;
    if (!Trail::changed(db, Column::Table, patient.code, *before, values) || !transaction.commit())
        return Outcome::Failed;
    return Outcome::Done;
}

Outcome remove(const Connection &db, qint64 code)
{
    // A refused right gives Failed, the same result as a database failure, and is checked before a
    // transaction is opened.
    if (!Rights::check(Rights::Action::DeletePatient))
        return Outcome::Failed;
    Transaction transaction(db);
    if (!transaction.isActive())
        return Outcome::Failed;
    // Only the column names matter here: the values of a blank patient are placeholders that tell
    // Trail::current() what to read. The owner's code is added so that the trail of a deleted
    // patient keeps it too.
    Sql::Values columns = changeableValues({});
    columns.append({Column::OwnerCode, QVariant()});
    const std::optional<Sql::Values> before =
        Trail::current(db, Column::Table, {Column::Code, code}, columns);
    if (!before)
        return Outcome::Failed;
    Query query(db,
                QStringLiteral("DELETE FROM %1 WHERE %2 = :code").arg(Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), code);
    const Outcome removed = outcome(query);
    if (removed != Outcome::Done)
        return removed;
    // The animal's record cards stay, but its recalls must not call it back.
    if (!Recalls::cancelOpenOfPatient(db, code) ||
        !Trail::removed(db, Column::Table, code, *before) || !transaction.commit())
        return Outcome::Failed;
    return Outcome::Done;
}

const QStringList &wholeListColumns()
{
    // This order is also the order of the fields in the rows of wholeListRows() and listRows(), so
    // code that picks a field by position depends on it.
    static const QStringList columns = {
        Column::Code,      Column::Name,      Column::Species,   Column::Breed,
        Column::Sex,       Column::EnteredOn, Column::Age,       Column::Weight,
        Column::OwnerCode, Column::Tattoo,    Column::Microchip,
    };
    return columns;
}

TextRows wholeListRows(const Connection &db, bool *failed)
{
    TextRows rows;
    const bool ok = Sql::textRows(db, QStringLiteral("SELECT * FROM %1 ").arg(Column::Table),
                                  wholeListColumns(), rows);
    if (failed)
        *failed = !ok;
    // Rows read before the failure are dropped, so that a partial list is not taken for the whole
    // one.
    if (!ok)
        rows.clear();
    return rows;
}

std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes)
{
    return ListRows::open({Column::Table, wholeListColumns(), {Column::Code}}, sizes);
}

std::unique_ptr<ListRows> byNameRows(const QString &name, const ListRows::Sizes &sizes)
{
    ListQuery query{Column::Table,
                    {Column::OwnerCode, Column::Name, Column::Species, Column::Breed, Column::Sex,
                     Column::Age, Column::Weight},
                    {Column::Code}};
    // The condition and its values are made by a pair of helpers and must use the same placeholder
    // name. The values also depend on whether the engine is a server.
    query.where = Sql::matches(Column::Name, QStringLiteral(":nome"));
    query.values = Sql::matchValues(QStringLiteral(":nome"), name, Engine::isServer());
    return ListRows::open(query, sizes);
}

std::unique_ptr<ListRows> ofOwnerRows(const QString &ownerCode, const ListRows::Sizes &sizes)
{
    ListQuery query{
        Column::Table,
        {Column::Name, Column::Species, Column::Breed, Column::Sex, Column::Age, Column::Weight},
        {Column::Code}};
    // The same condition as in ofOwner(), with the code kept as bound text.
    query.where = QStringLiteral("%1 = :owner").arg(Column::OwnerCode);
    query.values = {{QStringLiteral(":owner"), ownerCode}};
    return ListRows::open(query, sizes);
}

} // namespace Patients
