#include "core/stores/RecordCards.h"

#include "core/db/Engine.h"
#include "core/db/columns/RecordCardColumns.h"

namespace RecordCards {

namespace {

// Each column of a card and where the card keeps it, in the order of the table.
struct Column
{
    const char *name;
    QString RecordCard::*field;
};

constexpr Column columns[] = {
    {"Codice_cliente", &RecordCard::clientCode},
    {"NomePaziente", &RecordCard::patientName},
    {"codice_paziente", &RecordCard::patientCode},
    {"nome_medico", &RecordCard::doctor},
    {"data", &RecordCard::date},
    {"Anamnesi_recente", &RecordCard::recentHistory},
    {"Anamnesi_remota", &RecordCard::pastHistory},
    {"temperatura", &RecordCard::temperature},
    {"mucose", &RecordCard::mucousMembranes},
    {"linfonodi", &RecordCard::lymphNodes},
    {"respiro", &RecordCard::breathing},
    {"polso", &RecordCard::pulse},
    {"Auscultazione", &RecordCard::auscultation},
    {"cute", &RecordCard::skin},
    {"Stato_di_idratazione", &RecordCard::hydration},
    {"Muscolo_scheletrico", &RecordCard::musculoskeletal},
    {"App_urogenitale", &RecordCard::urogenital},
    {"Palpazione_addome", &RecordCard::abdomen},
    {"Stato_del_sensorio", &RecordCard::sensorium},
    {"Piano_diagnostico", &RecordCard::diagnosticPlan},
    {"Terapia", &RecordCard::therapy},
};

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
        card.*column.field = row.text(QString::fromLatin1(column.name));
    return card;
}

qint64 insert(const Connection &db, const RecordCard &card)
{
    Sql::Values values;
    for (const Column &column : columns)
        values.append({QString::fromLatin1(column.name), card.*column.field});
    return Sql::insert(db, RecordCardColumns::Table, values);
}

std::optional<RecordCard> byNumber(const Connection &db, qint64 number, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM SchedaPaziente WHERE Numeroscheda = :number"));
    query.bind(QStringLiteral(":number"), number);
    const QList<RecordCard> found = run(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::unique_ptr<ListRows> ofPatientNamedRows(const QString &patientName,
                                             const ListRows::Sizes &sizes)
{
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
