#include "core/stores/Recalls.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/RecallColumns.h"

#include <algorithm>

namespace {

qint64 dayNumber(const QDate &day)
{
    return (day.year() * 10000LL) + (day.month() * 100LL) + day.day();
}

Sql::Values columnValues(const Recall &recall, const QDate &due)
{
    return {
        {RecallColumns::PatientCode, recall.patientCode},
        {RecallColumns::OwnerCode, recall.ownerCode},
        {RecallColumns::Kind, recall.kind},
        {RecallColumns::Description, recall.description},
        {RecallColumns::Due, ShortDate::format(due)},
        {RecallColumns::DueDay, dayNumber(due)},
        {RecallColumns::State, recall.state.isEmpty() ? Recalls::ToNotify : recall.state},
        {RecallColumns::Notices, recall.notices},
        {RecallColumns::LastNotice, recall.lastNotice},
        {RecallColumns::LastChannel, recall.lastChannel},
        {RecallColumns::Note, recall.note},
    };
}

Recall recallOf(const Query &query)
{
    Recall recall;
    recall.code = query.value(RecallColumns::Code).toLongLong();
    recall.patientCode = query.value(RecallColumns::PatientCode).toLongLong();
    recall.ownerCode = query.value(RecallColumns::OwnerCode).toLongLong();
    recall.kind = query.text(RecallColumns::Kind);
    recall.description = query.text(RecallColumns::Description);
    recall.due = query.text(RecallColumns::Due);
    recall.state = query.text(RecallColumns::State);
    recall.notices = query.value(RecallColumns::Notices).toInt();
    recall.lastNotice = query.text(RecallColumns::LastNotice);
    recall.lastChannel = query.text(RecallColumns::LastChannel);
    recall.note = query.text(RecallColumns::Note);
    return recall;
}

QList<Recall> run(Query &query, bool *failed)
{
    QList<Recall> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(recallOf(query));
    return found;
}

} // namespace

QString DueRecall::ownerName() const
{
    return ownerFirstName.isEmpty() ? ownerSurname
                                    : ownerSurname + QLatin1Char(' ') + ownerFirstName;
}

namespace Recalls {

const QStringList &kinds()
{
    static const QStringList list = {QStringLiteral("Vaccino"), QStringLiteral("Controllo"),
                                     QStringLiteral("Antiparassitario"), QStringLiteral("Altro")};
    return list;
}

const QStringList &states()
{
    static const QStringList list = {ToNotify, Notified, Done, Cancelled};
    return list;
}

const QStringList &channels()
{
    static const QStringList list = {QStringLiteral("lettera"), QStringLiteral("e-mail"),
                                     QStringLiteral("telefono"), QStringLiteral("SMS")};
    return list;
}

QDate dayOf(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = parts[0].toInt(&dayOk);
    const int month = parts[1].toInt(&monthOk);
    int year = parts[2].toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk || (parts[2].size() != 2 && parts[2].size() != 4))
        return {};
    if (parts[2].size() == 2)
        year += 2000;
    return {year, month, day};
}

qint64 insert(const Connection &db, const Recall &recall)
{
    const QDate due = dayOf(recall.due);
    return Sql::insert(db, RecallColumns::Table, columnValues(recall, due));
}

std::optional<Recall> byCode(const Connection &db, qint64 code, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Richiami WHERE Codice_richiamo = :code"));
    query.bind(QStringLiteral(":code"), code);
    const QList<Recall> found = run(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Recall> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Richiami WHERE Codice_paziente = :patient "
                                   "ORDER BY giorno_scadenza, Codice_richiamo"));
    query.bind(QStringLiteral(":patient"), patientCode);
    return run(query, failed);
}

Outcome setState(const Connection &db, qint64 code, const QString &state)
{
    Query query(db, QStringLiteral("UPDATE Richiami SET stato_richiamo = :state WHERE "
                                   "Codice_richiamo = :code"));
    query.bind(QStringLiteral(":state"), state);
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

qint64 markDone(const Connection &db, qint64 code, bool scheduleNext)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    bool failed = false;
    const std::optional<Recall> done = byCode(db, code, &failed);
    if (failed || !done)
        return -1;
    if (setState(db, code, Done) != Outcome::Done)
        return -1;
    qint64 next = 0;
    if (scheduleNext) {
        Recall recall = *done;
        const QDate due = dayOf(done->due);
        recall.due = ShortDate::format((due.isValid() ? due : Clock::today()).addYears(1));
        recall.state = ToNotify;
        recall.notices = 0;
        recall.lastNotice.clear();
        recall.lastChannel.clear();
        next = insert(db, recall);
        if (next < 0)
            return -1;
    }
    if (!transaction.commit())
        return -1;
    return next;
}

bool markNotified(const Connection &db, const QList<qint64> &codes, const QString &channel,
                  const QDate &day)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    for (const qint64 code : codes) {
        Query query(db, QStringLiteral("UPDATE Richiami SET stato_richiamo = :state, "
                                       "numero_avvisi = COALESCE(numero_avvisi, 0) + 1, "
                                       "data_ultimo_avviso = :day, canale_ultimo_avviso = "
                                       ":channel WHERE Codice_richiamo = :code"));
        query.bind(QStringLiteral(":state"), Notified);
        query.bind(QStringLiteral(":day"), ShortDate::format(day));
        query.bind(QStringLiteral(":channel"), channel);
        query.bind(QStringLiteral(":code"), code);
        if (!query.exec())
            return false;
    }
    return transaction.commit();
}

std::vector<DueRecall> due(const Connection &db, const DueFilter &filter, bool *failed)
{
    QStringList conditions;
    Sql::Values values;
    if (filter.from.isValid()) {
        conditions << QStringLiteral("r.giorno_scadenza >= :from");
        values.append({QStringLiteral(":from"), dayNumber(filter.from)});
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("r.giorno_scadenza <= :to");
        values.append({QStringLiteral(":to"), dayNumber(filter.to)});
    }
    if (!filter.kind.isEmpty()) {
        conditions << QStringLiteral("r.tipo_richiamo = :kind");
        values.append({QStringLiteral(":kind"), filter.kind});
    }
    const QStringList wanted =
        filter.states.isEmpty() ? QStringList{ToNotify, Notified} : filter.states;
    QStringList placeholders;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        placeholders << QStringLiteral(":state%1").arg(i);
        values.append({placeholders.last(), wanted[i]});
    }
    conditions
        << QStringLiteral("r.stato_richiamo IN (%1)").arg(placeholders.join(QLatin1Char(',')));

    Query query(db,
                QStringLiteral("SELECT r.*, a.cognome AS cognome_cliente, a.nome AS nome_cliente, "
                               "a.tel_cellulare, a.tel_abitazione, a.tel_secondario, a.e_mail, "
                               "a.indirizzo, a.cap, a.citta, a.provincia, p.Nome AS nome_paziente "
                               "FROM Richiami r "
                               "LEFT JOIN Anagrafica a ON a.Codice_cliente = r.Codice_cliente "
                               "LEFT JOIN Animali p ON p.Codice_paziente = r.Codice_paziente "
                               "WHERE %1 ORDER BY a.cognome, a.nome, r.Codice_cliente, "
                               "r.giorno_scadenza, r.Codice_richiamo")
                    .arg(conditions.join(QStringLiteral(" AND "))));
    for (const auto &[placeholder, value] : std::as_const(values))
        query.bind(placeholder, value);
    std::vector<DueRecall> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        DueRecall row;
        row.recall = recallOf(query);
        row.ownerSurname = Surname::fromStorage(query.text(QStringLiteral("cognome_cliente")));
        row.ownerFirstName = query.text(QStringLiteral("nome_cliente"));
        for (const char *phone : {"tel_cellulare", "tel_abitazione", "tel_secondario"}) {
            row.phone = query.text(QString::fromLatin1(phone)).trimmed();
            if (!row.phone.isEmpty())
                break;
        }
        row.email = query.text(ClientColumns::Email).trimmed();
        row.address = query.text(ClientColumns::Address);
        row.postCode = query.text(ClientColumns::PostCode);
        row.city = query.text(ClientColumns::City);
        row.province = query.text(ClientColumns::Province);
        row.patientName = query.text(QStringLiteral("nome_paziente"));
        found.push_back(std::move(row));
    }
    return found;
}

std::vector<OwnerRecalls> byOwner(const std::vector<DueRecall> &recalls)
{
    std::vector<OwnerRecalls> owners;
    for (const DueRecall &recall : recalls) {
        if (owners.empty() || owners.back().ownerCode != recall.recall.ownerCode)
            owners.push_back({recall.recall.ownerCode, {}});
        owners.back().recalls.push_back(recall);
    }
    return owners;
}

DueFilter defaultFilter()
{
    DueFilter filter;
    filter.to = Clock::today().addDays(30);
    return filter;
}

const QStringList &dueHeadings()
{
    static const QStringList headings = {
        QStringLiteral("Cliente"),       QStringLiteral("Telefono"), QStringLiteral("E-mail"),
        QStringLiteral("Animale"),       QStringLiteral("Tipo"),     QStringLiteral("Descrizione"),
        QStringLiteral("Scadenza"),      QStringLiteral("Stato"),    QStringLiteral("Avvisi"),
        QStringLiteral("Ultimo avviso"),
    };
    return headings;
}

TextRows dueRows(const std::vector<DueRecall> &recalls)
{
    TextRows rows;
    // The list shows its rows from the last given to the first: given backwards, the owners
    // read top-down in order, each owner's name on its first line.
    for (auto it = recalls.rbegin(); it != recalls.rend(); ++it) {
        const auto next = std::next(it);
        const bool firstOfOwner =
            next == recalls.rend() || next->recall.ownerCode != it->recall.ownerCode;
        const Recall &recall = it->recall;
        QString last;
        if (!recall.lastNotice.isEmpty())
            last = recall.lastNotice + QStringLiteral(" (") + recall.lastChannel + QLatin1Char(')');
        rows.append({firstOfOwner ? it->ownerName() : QString(),
                     firstOfOwner ? it->phone : QString(), firstOfOwner ? it->email : QString(),
                     it->patientName, recall.kind, recall.description, recall.due, recall.state,
                     QString::number(recall.notices), last, QString::number(recall.code)});
    }
    return rows;
}

} // namespace Recalls
