/*
 * Stores the recalls of animals and their owners, finds those due, and carries each from waiting,
 * through notified, to done or cancelled. A due date is kept both as display text and as a
 * sortable number, and the searches filter and sort on the number. The due list flows from a
 * filter through one joined query into rows that can be grouped by owner or turned into table
 * cells. Both of these steps compare neighbouring rows, so they need the owner order which that
 * query gives. Notices, cancellations and completion act on open recalls, so one closed meanwhile
 * by another desk is left as it is.
 */
#include "core/stores/Recalls.h"

#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/Surname.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/PatientColumns.h"
#include "core/db/columns/RecallColumns.h"
#include "core/stores/Login.h"
#include "core/stores/Vaccinations.h"

#include <algorithm>

namespace {

// Packs a date into one integer that sorts like the calendar: 7 March 2025 gives 20250000 + 300 +
// 7 = 20250307. An invalid QDate has year, month and day zero, so it gives 0, which sorts before
// every real day.
qint64 dayNumber(const QDate &day)
{
    return (day.year() * 10000LL) + (day.month() * 100LL) + day.day();
}

// The code column is left out, so a Recall copied from an existing row can be inserted as a new
// one. An empty state is written as ToNotify; otherwise the recall would match neither open state
// and drop out of the default due list.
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

// Reads by column name, so it serves both the plain SELECT * queries and the joined one in due(),
// which selects r.*. The due date stays as text here; callers that need a date pass it through
// dayOf.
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

// An empty list can mean no match or a failed query; only `failed` tells them apart. It is written
// in both cases, so the caller need not clear it first.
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

// Without a first name the surname stands alone, with no trailing space.
QString DueRecall::ownerName() const
{
    return ownerFirstName.isEmpty() ? ownerSurname
                                    : ownerSurname + QLatin1Char(' ') + ownerFirstName;
}

namespace Recalls {

// The first entry has a meaning of its own: markDone compares a recall's kind with it to decide
// whether a vaccination is recorded. Reordering this list would change which recalls do that.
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

// Reads day/month/year and gives an invalid date for anything else. A two-digit year falls in the
// 2000s, so "7/3/25" is 7 March 2025, while "7/3/1998" is taken as written; a year of one or three
// digits is refused. Impossible days such as "31/2/2025" pass the number checks but come out as an
// invalid QDate.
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

// The due text is parsed once and both due columns are written from that date, so they cannot
// disagree. A text that dayOf cannot read does not stop the insert: its day number is stored as 0.
qint64 insert(const Connection &db, const Recall &recall)
{
    const QDate due = dayOf(recall.due);
    return Sql::insert(db, RecallColumns::Table, columnValues(recall, due));
}

// Gives nullopt both for an unknown code and for a failed query; pass `failed` where the
// difference matters, as markDone does.
std::optional<Recall> byCode(const Connection &db, qint64 code, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :code")
                        .arg(RecallColumns::Table, RecallColumns::Code));
    query.bind(QStringLiteral(":code"), code);
    const QList<Recall> found = run(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Recall> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :patient ORDER BY %3, %4")
                        .arg(RecallColumns::Table, RecallColumns::PatientCode,
                             RecallColumns::DueDay, RecallColumns::Code));
    query.bind(QStringLiteral(":patient"), patientCode);
    return run(query, failed);
}

// Sets the state whatever the present one is, so a caller that must respect closed recalls checks
// isOpen first. Missing means the statement ran but affected no row.
Outcome setState(const Connection &db, qint64 code, const QString &state)
{
    Query query(db, QStringLiteral("UPDATE %1 SET %2 = :state WHERE %3 = :code")
                        .arg(RecallColumns::Table, RecallColumns::State, RecallColumns::Code));
    query.bind(QStringLiteral(":state"), state);
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

// Goes by the leading digit once spaces and one Italian country prefix are removed: "+39 333 555"
// becomes "333555" and passes, "0039 02 555" becomes "02555" and does not. Other separators are
// not removed, and an empty number is not mobile.
bool isMobileNumber(const QString &phone)
{
    QString digits = phone;
    digits.remove(QLatin1Char(' '));
    for (const QLatin1StringView prefix : {QLatin1StringView("+39"), QLatin1StringView("0039")}) {
        if (digits.startsWith(prefix)) {
            digits = digits.mid(prefix.size());
            break;
        }
    }
    return digits.startsWith(QLatin1Char('3'));
}

// The two states in which a recall still awaits something. The SQL in cancelOpen and recordNotice
// repeats this pair in its IN clause, and due() uses it as the default, so a new open state has to
// be added there too.
bool isOpen(const QString &state)
{
    return state == ToNotify || state == Notified;
}

// The column name goes into the SQL text itself, so it must be one of the column constants, never
// user input; the values are bound. The state test keeps finished recalls in the history as done.
// Having nothing open to cancel still counts as success.
bool cancelOpen(const Connection &db, QLatin1StringView column, qint64 code)
{
    Query query(db, QStringLiteral("UPDATE %1 SET %2 = :cancelled WHERE %3 = :code AND %2 IN "
                                   "(:open, :notified)")
                        .arg(RecallColumns::Table, RecallColumns::State, column));
    query.bind(QStringLiteral(":cancelled"), Cancelled);
    query.bind(QStringLiteral(":code"), code);
    query.bind(QStringLiteral(":open"), ToNotify);
    query.bind(QStringLiteral(":notified"), Notified);
    return query.exec();
}

bool cancelOpenOfPatient(const Connection &db, qint64 patientCode)
{
    return cancelOpen(db, RecallColumns::PatientCode, patientCode);
}

bool cancelOpenOfOwner(const Connection &db, qint64 ownerCode)
{
    return cancelOpen(db, RecallColumns::OwnerCode, ownerCode);
}

// Returns the code of the next recall, 0 when none was written, or -1 on failure. The state
// change, the next recall and the vaccination share one transaction, and each failure returns
// before the commit, so a recall is not closed without its follow-up.
qint64 markDone(const Connection &db, qint64 code, bool scheduleNext)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    bool failed = false;
    const std::optional<Recall> done = byCode(db, code, &failed);
    if (failed || !done)
        return -1;
    // Done already (another desk, or the button pressed twice): its next one was written then.
    if (!isOpen(done->state))
        return 0;
    if (setState(db, code, Done) != Outcome::Done)
        return -1;
    qint64 next = 0;
    const QDate due = dayOf(done->due);
    // Next year's date counts from the day the recall was due, not the day it was done: due 10
    // March 2025 and done on 2 April, it comes back on 10 March 2026. Today serves only when the
    // due text is unreadable. From 29 February, addYears gives 28 February.
    const QDate nextDue = (due.isValid() ? due : Clock::today()).addYears(1);
    if (scheduleNext) {
        // The copy keeps animal, owner, kind, description and note. State, notice count, last
        // notice and channel are reset, or the new recall would start out as already notified.
        Recall recall = *done;
        recall.due = ShortDate::format(nextDue);
        recall.state = ToNotify;
        recall.notices = 0;
        recall.lastNotice.clear();
        recall.lastChannel.clear();
        next = insert(db, recall);
        if (next < 0)
            return -1;
    }
    // A vaccine's recall done is a dose given today: it joins the animal's booklet.
    if (done->kind == kinds().constFirst()) {
        Vaccination dose;
        dose.patientCode = done->patientCode;
        dose.day = Clock::today();
        // A blank description would leave the dose without a product name, so the kind stands in
        // for it.
        dose.product = done->description.trimmed().isEmpty() ? done->kind : done->description;
        // Stays a null date when no next recall was asked for, so the booklet does not announce a
        // dose that nothing will remind of.
        dose.nextDue = scheduleNext ? nextDue : QDate();
        dose.by = Login::userName(db);
        if (Vaccinations::add(db, dose) < 0)
            return -1;
    }
    if (!transaction.commit())
        return -1;
    return next;
}

// Opens no transaction of its own, so it can join a larger one; alone, a failure halfway would
// leave the earlier codes already marked. markNotified is the version that wraps it. A code that
// matches no open recall is passed over without an error.
bool recordNotice(const Connection &db, const QList<qint64> &codes, const QString &channel,
                  const QDate &day)
{
    for (const qint64 code : codes) {
        // A recall done or cancelled meanwhile stays as it is.
        Query query(db, QStringLiteral("UPDATE %1 SET %2 = :state, %3 = COALESCE(%3, 0) + 1, %4 = "
                                       ":day, %5 = :channel WHERE %6 = :code AND %2 IN (:open, "
                                       ":notified)")
                            .arg(RecallColumns::Table, RecallColumns::State, RecallColumns::Notices,
                                 RecallColumns::LastNotice, RecallColumns::LastChannel,
                                 RecallColumns::Code));
        // A recall already notified matches again and stays Notified, while its count rises and
        // its last day and channel are replaced. COALESCE makes an empty count start from 0, since
        // NULL + 1 would stay NULL.
        query.bind(QStringLiteral(":state"), Notified);
        query.bind(QStringLiteral(":open"), ToNotify);
        query.bind(QStringLiteral(":notified"), Notified);
        query.bind(QStringLiteral(":day"), ShortDate::format(day));
        query.bind(QStringLiteral(":channel"), channel);
        query.bind(QStringLiteral(":code"), code);
        if (!query.exec())
            return false;
    }
    return true;
}

bool markNotified(const Connection &db, const QList<qint64> &codes, const QString &channel,
                  const QDate &day)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    return recordNotice(db, codes, channel, day) && transaction.commit();
}

// Each filter field that is unset adds no condition. Both date bounds are inclusive. A recall
// stored with day number 0 passes a filter with only an upper bound, but not one with a lower
// bound.
std::vector<DueRecall> due(const Connection &db, const DueFilter &filter, bool *failed)
{
    QStringList conditions;
    Sql::Values values;
    if (filter.from.isValid()) {
        conditions << QStringLiteral("r.%1 >= :from").arg(RecallColumns::DueDay);
        values.append({QStringLiteral(":from"), dayNumber(filter.from)});
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("r.%1 <= :to").arg(RecallColumns::DueDay);
        values.append({QStringLiteral(":to"), dayNumber(filter.to)});
    }
    if (!filter.kind.isEmpty()) {
        conditions << QStringLiteral("r.%1 = :kind").arg(RecallColumns::Kind);
        values.append({QStringLiteral(":kind"), filter.kind});
    }
    // No states given means the open ones, not all of them. The list is therefore never empty, and
    // the IN clause and the WHERE always have something in them.
    const QStringList wanted =
        filter.states.isEmpty() ? QStringList{ToNotify, Notified} : filter.states;
    QStringList placeholders;
    // One placeholder per state, since a bound value cannot stand for a whole list: two states
    // give ":state0,:state1".
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        placeholders << QStringLiteral(":state%1").arg(i);
        values.append({placeholders.last(), wanted[i]});
    }
    conditions << QStringLiteral("r.%1 IN (%2)")
                      .arg(RecallColumns::State, placeholders.join(QLatin1Char(',')));

    namespace Owner = ClientColumns;
    // r the recall, a its owner, p its animal.
    const QString ownerColumns =
        QStringLiteral("a.%1 AS cognome_cliente, a.%2 AS nome_cliente, a.%3, a.%4, a.%5, a.%6, "
                       "a.%7, a.%8, a.%9, a.%10")
            .arg(Owner::Surname, Owner::FirstName, Owner::MobilePhone, Owner::HomePhone,
                 Owner::OtherPhone, Owner::Email, Owner::Address, Owner::PostCode, Owner::City,
                 Owner::Province);
    // LEFT JOIN keeps a recall whose owner or animal record is gone; it is listed with those
    // fields empty instead of vanishing.
    const QString joined =
        QStringLiteral("%1 r LEFT JOIN %2 a ON a.%3 = r.%4 LEFT JOIN %5 p ON p.%6 = r.%7")
            .arg(RecallColumns::Table, Owner::Table, Owner::Code, RecallColumns::OwnerCode,
                 PatientColumns::Table, PatientColumns::Code, RecallColumns::PatientCode);
    // The owner's code comes before the due day so that two owners with the same name do not
    // interleave; byOwner and dueRows rely on each owner's recalls being adjacent. Within an owner
    // the earliest due comes first.
    const QString order = QStringLiteral("a.%1, a.%2, r.%3, r.%4, r.%5")
                              .arg(Owner::Surname, Owner::FirstName, RecallColumns::OwnerCode,
                                   RecallColumns::DueDay, RecallColumns::Code);
    Query query(db,
                QStringLiteral("SELECT r.*, %1, p.%2 AS nome_paziente FROM %3 WHERE %4 ORDER BY "
                               "%5")
                    .arg(ownerColumns, PatientColumns::Name, joined,
                         conditions.join(QStringLiteral(" AND ")), order));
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
        // `phone` takes the first number filled in, `mobile` the first that looks like one,
        // whichever column holds it. With "02 555" in the mobile column and "333 555" in the home
        // one, phone is "02 555" and mobile is "333 555".
        for (const QLatin1StringView phone :
             {ClientColumns::MobilePhone, ClientColumns::HomePhone, ClientColumns::OtherPhone}) {
            const QString number = query.text(phone).trimmed();
            if (row.phone.isEmpty())
                row.phone = number;
            if (row.mobile.isEmpty() && isMobileNumber(number))
                row.mobile = number;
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

// Starts a new group whenever the owner code differs from the previous recall's, so the input must
// have each owner's recalls together, as due() returns them. Owners A, A, B give two groups, but
// A, B, A would give three.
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

// No lower bound is set, so overdue recalls are included, and the empty states mean open ones
// only. On 1 March it reaches up to 31 March.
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

// Each row has eleven cells for the ten headings: the last is the recall's code, which identifies
// the row. Name, phone and e-mail are filled only on an owner's first recall, so this too needs
// the recalls grouped by owner.
TextRows dueRows(const std::vector<DueRecall> &recalls)
{
    TextRows rows;
    // The list shows its rows from the last given to the first: given backwards, the owners
    // read top-down in order, each owner's name on its first line.
    for (auto it = recalls.rbegin(); it != recalls.rend(); ++it) {
        // Going backwards, `next` is the recall that comes before this one in the given order; a
        // different owner there, or no recall at all, makes this the owner's first. For A1, A2, B1
        // the rows are B1 with its name, A2 blank, then A1 with its name.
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
