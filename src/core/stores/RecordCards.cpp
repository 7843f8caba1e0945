/*
 * Keeps the record cards of examinations: writes a new one, reads one back by number and opens the
 * history of a patient's name. One table of column and member pairs drives both fromRow and
 * insert, so a column is read and written by the same entry. The insert puts the card and its
 * trail event in one transaction, so neither is kept without the other. The history does not build
 * cards: it names its own columns and hands them to ListRows.
 */
#include "core/stores/RecordCards.h"

#include "core/Rights.h"
#include "core/db/Engine.h"
#include "core/db/columns/RecordCardColumns.h"
#include "core/stores/Trail.h"

namespace RecordCards {

namespace {

// Each column of a card and where the card keeps it, in the order of the table.
struct Column
{
    QLatin1StringView name;
    QString RecordCard::*field;
};

// The number is not here: insert leaves it to the database and fromRow reads it by itself, as an
// integer. A pair added here is at once read, written and put in the trail event.
constexpr Column columns[] = {
    {RecordCardColumns::ClientCode, &RecordCard::clientCode},
    {RecordCardColumns::PatientName, &RecordCard::patientName},
    {RecordCardColumns::PatientCode, &RecordCard::patientCode},
    {RecordCardColumns::Doctor, &RecordCard::doctor},
    {RecordCardColumns::Date, &RecordCard::date},
    {RecordCardColumns::RecentHistory, &RecordCard::recentHistory},
    {RecordCardColumns::PastHistory, &RecordCard::pastHistory},
    {RecordCardColumns::Temperature, &RecordCard::temperature},
    {RecordCardColumns::MucousMembranes, &RecordCard::mucousMembranes},
    {RecordCardColumns::LymphNodes, &RecordCard::lymphNodes},
    {RecordCardColumns::Breathing, &RecordCard::breathing},
    {RecordCardColumns::Pulse, &RecordCard::pulse},
    {RecordCardColumns::Auscultation, &RecordCard::auscultation},
    {RecordCardColumns::Skin, &RecordCard::skin},
    {RecordCardColumns::Hydration, &RecordCard::hydration},
    {RecordCardColumns::Musculoskeletal, &RecordCard::musculoskeletal},
    {RecordCardColumns::Urogenital, &RecordCard::urogenital},
    {RecordCardColumns::Abdomen, &RecordCard::abdomen},
    {RecordCardColumns::Sensorium, &RecordCard::sensorium},
    {RecordCardColumns::DiagnosticPlan, &RecordCard::diagnosticPlan},
    {RecordCardColumns::Therapy, &RecordCard::therapy},
};

// Sets `failed` on success too, so the caller need not clear it first; the list is empty both
// after a failure and when no row matches.
QList<RecordCard> run(Query &query, bool *failed)
{
    QList<RecordCard> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromRow(query));
    return found;
}

} // namespace

RecordCard fromRow(const Query &row)
{
    RecordCard card;
    card.number = row.value(RecordCardColumns::Number).toLongLong();
    for (const Column &column : columns)
        card.*column.field = row.text(column.name);
    return card;
}

// The right is checked before anything is opened; a refusal gives -1, the same as a failed write.
qint64 insert(const Connection &db, const RecordCard &card)
{
    if (!Rights::check(Rights::Action::RecordCards))
        return -1;
    Sql::Values values;
    for (const Column &column : columns)
        values.append({column.name, card.*column.field});
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 number = Sql::insert(db, RecordCardColumns::Table, values);
    // The order matters: the event needs the new number, and the commit is reached only when both
    // the row and the event are written.
    if (number < 0 || !Trail::inserted(db, RecordCardColumns::Table, number, values) ||
        !transaction.commit())
        return -1;
    return number;
}

std::optional<RecordCard> byNumber(const Connection &db, qint64 number, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :number")
                        .arg(RecordCardColumns::Table, RecordCardColumns::Number));
    query.bind(QStringLiteral(":number"), number);
    const QList<RecordCard> found = run(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::unique_ptr<ListRows> ofPatientNamedRows(const QString &patientName,
                                             const ListRows::Sizes &sizes)
{
    // HistoryColumn counts on this order, from zero: the patient's code is at 12, then the name
    // and the client's code. A column put in before them shifts those positions.
    ListQuery query{RecordCardColumns::Table,
                    {RecordCardColumns::Number, RecordCardColumns::Doctor, RecordCardColumns::Date,
                     RecordCardColumns::MucousMembranes, RecordCardColumns::Temperature,
                     RecordCardColumns::LymphNodes, RecordCardColumns::Hydration,
                     RecordCardColumns::Pulse, RecordCardColumns::Breathing,
                     RecordCardColumns::Auscultation, RecordCardColumns::Urogenital,
                     RecordCardColumns::Musculoskeletal, RecordCardColumns::PatientCode,
                     RecordCardColumns::PatientName, RecordCardColumns::ClientCode},
                    {RecordCardColumns::Number}};
    query.texts = {[](const QVariant &number) { return QString::number(number.toLongLong()); }};
    query.where = Sql::matches(RecordCardColumns::PatientName, QStringLiteral(":name"));
    query.values = Sql::matchValues(QStringLiteral(":name"), patientName, Engine::isServer());
    return ListRows::open(query, sizes);
}

} // namespace RecordCards
