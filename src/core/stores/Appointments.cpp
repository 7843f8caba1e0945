/*
 * Reads and writes the appointments and the agenda's layout, the latter kept as text values in the
 * clinic's data. Appointment reads share one path, from a select through readAll to fromQuery.
 * Appointment writes share another: save checks the data, opens a transaction, looks for a clash
 * in the vet's day, writes the row together with its trail entry and commits. A change of state
 * goes through save too, so it meets the same checks.
 */
#include "core/stores/Appointments.h"

#include "core/Clock.h"
#include "core/db/Engine.h"
#include "core/db/columns/AppointmentColumns.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Trail.h"

#include <QDateTime>

namespace Column = AppointmentColumns;

namespace {

// Two-digit hours make the order of the text match the order of time: "09:30" sorts before
// "10:00". Seconds are dropped on writing.
constexpr auto TimeForm = "HH:mm";

// A NULL client or patient code reads back as 0, the counterpart of columnValues, which writes
// codes of 0 or less as NULL. A day or start that can't be parsed becomes an invalid value, which
// missingDatum refuses on the next save.
Appointment fromQuery(const Query &query)
{
    Appointment found;
    found.code = query.value(Column::Code).toLongLong();
    found.day = QDate::fromString(query.text(Column::Day), Qt::ISODate);
    found.start = QTime::fromString(query.text(Column::Start), QLatin1StringView(TimeForm));
    found.minutes = query.value(Column::Minutes).toInt();
    found.vet = query.text(Column::Vet);
    found.clientCode = query.value(Column::ClientCode).toLongLong();
    found.patientCode = query.value(Column::PatientCode).toLongLong();
    found.clientName = query.text(Column::ClientName);
    found.patientName = query.text(Column::PatientName);
    found.phone = query.text(Column::Phone);
    found.reason = query.text(Column::Reason);
    found.state = query.text(Column::State);
    found.note = query.text(Column::Note);
    found.bookedBy = query.text(Column::BookedBy);
    found.bookedOn = query.text(Column::BookedOn);
    return found;
}

// Expects a query with its values already bound. An empty list means either no rows or a failed
// query, and only the failed flag, overwritten on every call, tells them apart.
QList<Appointment> readAll(Query &query, bool *failed)
{
    QList<Appointment> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next())
        found.append(fromQuery(query));
    return found;
}

// The trailing space matters: callers append their WHERE clause directly.
QString selectAll()
{
    return QStringLiteral("SELECT * FROM %1 ").arg(Column::Table);
}

// Returns the message for the first problem found, or an empty string when the appointment can be
// saved. The start is known to be valid by the time the check on midnight uses it.
QString missingDatum(const Appointment &appointment)
{
    if (!appointment.day.isValid())
        return QStringLiteral("Inserire il giorno dell'appuntamento");
    if (!appointment.start.isValid())
        return QStringLiteral("Inserire l'ora dell'appuntamento");
    if (appointment.minutes <= 0)
        return QStringLiteral("Inserire la durata dell'appuntamento in minuti");
    // Counted in minutes from midnight: a start at 23:30 is 1410, so 30 minutes reach 1440 and
    // pass, while 31 are refused. An appointment thus stays within one day, the only day save
    // reads when looking for clashes.
    if (appointment.start.msecsSinceStartOfDay() / 60000 + appointment.minutes > 24 * 60)
        return QStringLiteral("L'appuntamento deve finire entro la mezzanotte");
    if (appointment.vet.trimmed().isEmpty())
        return QStringLiteral("Scegliere il veterinario");
    if (appointment.clientName.trimmed().isEmpty())
        return QStringLiteral("Inserire il cliente");
    if (!Appointments::states().contains(appointment.state))
        return QStringLiteral("Stato dell'appuntamento non valido");
    return {};
}

// Touching ends don't clash: for 09:00-09:30 and 09:30-10:00 the second test, 09:30 < 09:30, is
// false. Only times are compared, so the caller must pass appointments of the same day and vet.
bool overlaps(const Appointment &one, const Appointment &other)
{
    return one.start < other.end() && other.start < one.end();
}

// Leaves out who booked and when: save adds those two on insertion only, so an update keeps the
// original ones. The vet is trimmed here just as in save's search for clashes, so that the two
// match.
Sql::Values columnValues(const Appointment &appointment)
{
    const auto orNull = [](qint64 code) { return code > 0 ? QVariant(code) : QVariant(); };
    return {
        {Column::Day, appointment.day.toString(Qt::ISODate)},
        {Column::Start, appointment.start.toString(QLatin1StringView(TimeForm))},
        {Column::Minutes, appointment.minutes},
        {Column::Vet, appointment.vet.trimmed()},
        {Column::ClientCode, orNull(appointment.clientCode)},
        {Column::PatientCode, orNull(appointment.patientCode)},
        {Column::ClientName, appointment.clientName.trimmed()},
        {Column::PatientName, appointment.patientName.trimmed()},
        {Column::Phone, appointment.phone.trimmed()},
        {Column::Reason, appointment.reason},
        {Column::State, appointment.state},
        {Column::Note, appointment.note},
    };
}

} // namespace

// Gives "09:00-09:30 client (patient), vet", without the parentheses when there is no patient
// name. The later parts are joined on rather than substituted into the text so far, so a "%1"
// inside a name stays as it is.
QString Appointment::described() const
{
    QString text = QStringLiteral("%1-%2 %3")
                       .arg(start.toString(QLatin1StringView(TimeForm)),
                            end().toString(QLatin1StringView(TimeForm)), clientName);
    if (!patientName.isEmpty())
        text += QStringLiteral(" (%1)").arg(patientName);
    return text + QStringLiteral(", %1").arg(vet);
}

// Lists only slots that end by closing time: from 09:00 to 10:15 with 30 minutes it gives 09:00
// and 09:30, since a slot at 10:00 would end at 10:30.
QList<QTime> AgendaLayout::slotStarts() const
{
    QList<QTime> starts;
    // A step of zero would keep the loop below from ever ending.
    if (slotMinutes <= 0 || !opens.isValid() || !closes.isValid())
        return starts;
    const int last = closes.msecsSinceStartOfDay() / 60000;
    for (int minute = opens.msecsSinceStartOfDay() / 60000; minute + slotMinutes <= last;
         minute += slotMinutes)
        starts.append(QTime(minute / 60, minute % 60));
    return starts;
}

namespace Appointments {

// missingDatum accepts only these values, so a new state must be added here before an appointment
// can be saved with it.
QStringList states()
{
    return {Booked, Confirmed, Arrived, InVisit, Done, NoShow, Cancelled};
}

// A missed appointment still occupies its time; cancelling is what frees it for another booking.
bool holdsTime(const QString &state)
{
    return state != Cancelled;
}

// Begins with the defaults of AgendaLayout and replaces a setting only when the stored text is
// usable, so a missing or malformed value never reaches the agenda.
AgendaLayout layout(const Connection &db)
{
    const ClinicData::Values values = ClinicData::read(db);
    AgendaLayout layout;
    for (const QString &line : values.value(ClinicKeys::Vets).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            layout.vets.append(line.trimmed());
    }
    bool ok = false;
    const int minutes = values.value(ClinicKeys::SlotMinutes).toInt(&ok);
    // "abc" or "3" leaves the default length in place; 5 and 240 are both accepted.
    if (ok && minutes >= 5 && minutes <= 240)
        layout.slotMinutes = minutes;
    const QTime opens =
        QTime::fromString(values.value(ClinicKeys::Opens), QLatin1StringView(TimeForm));
    const QTime closes =
        QTime::fromString(values.value(ClinicKeys::Closes), QLatin1StringView(TimeForm));
    // The two times are adopted together or not at all, so a stored opening is never paired with a
    // default closing that might come before it.
    if (opens.isValid() && closes.isValid() && opens < closes) {
        layout.opens = opens;
        layout.closes = closes;
    }
    QList<int> days;
    for (const QString &day : values.value(ClinicKeys::WorkingDays).split(QLatin1Char(','))) {
        const int number = day.trimmed().toInt(&ok);
        // Repeated and out-of-range numbers are dropped, the rest keep their written order: "1,
        // 3,3,9" gives 1 and 3.
        if (ok && number >= 1 && number <= 7 && !days.contains(number))
            days.append(number);
    }
    if (!days.isEmpty())
        layout.workingDays = days;
    return layout;
}

// Must use the same separators and time form that layout reads back. Values aren't checked here: a
// slot of 300 minutes is stored, but layout then ignores it and keeps its default.
bool writeLayout(const Connection &db, const AgendaLayout &layout)
{
    QStringList days;
    for (const int day : layout.workingDays)
        days.append(QString::number(day));
    return ClinicData::write(
        db, {
                {ClinicKeys::Vets, layout.vets.join(QLatin1Char('\n'))},
                {ClinicKeys::SlotMinutes, QString::number(layout.slotMinutes)},
                {ClinicKeys::Opens, layout.opens.toString(QLatin1StringView(TimeForm))},
                {ClinicKeys::Closes, layout.closes.toString(QLatin1StringView(TimeForm))},
                {ClinicKeys::WorkingDays, days.join(QLatin1Char(','))},
            });
}

QList<Appointment> ofDay(const Connection &db, const QDate &day, bool *failed)
{
    Query query(db, selectAll() + QStringLiteral("WHERE %1 = :day ORDER BY %2, %3, %4")
                                      .arg(Column::Day, Column::Start, Column::Vet, Column::Code));
    query.bind(QStringLiteral(":day"), day.toString(Qt::ISODate));
    return readAll(query, failed);
}

// Both ends of the period are included. ISO days sort as text in calendar order, which the range
// comparison relies on.
QList<Appointment> ofVet(const Connection &db, const QString &vet, const QDate &from,
                         const QDate &to, bool *failed)
{
    Query query(db, selectAll() + QStringLiteral("WHERE %1 >= :from AND %1 <= :to AND %2 = :vet "
                                                 "ORDER BY %1, %3, %4")
                                      .arg(Column::Day, Column::Vet, Column::Start, Column::Code));
    query.bind(QStringLiteral(":from"), from.toString(Qt::ISODate));
    query.bind(QStringLiteral(":to"), to.toString(Qt::ISODate));
    query.bind(QStringLiteral(":vet"), vet);
    return readAll(query, failed);
}

// No value means either that the code has no row or that the read failed; pass failed to tell
// which.
std::optional<Appointment> fetch(const Connection &db, qint64 code, bool *failed)
{
    Query query(db, selectAll() + QStringLiteral("WHERE %1 = :code").arg(Column::Code));
    query.bind(QStringLiteral(":code"), code);
    const QList<Appointment> found = readAll(query, failed);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// A code of 0 inserts, any other updates that row. Outcome::Missing covers incomplete data, a
// clash and a vanished row, with the refusal saying which; on a database failure the refusal stays
// empty. The code can be filled in before the commit, so only Outcome::Done confirms that the
// booking is stored.
Saved save(const Connection &db, const Appointment &appointment)
{
    Saved saved;
    saved.refusal = missingDatum(appointment);
    if (!saved.refusal.isEmpty()) {
        saved.outcome = Outcome::Missing;
        return saved;
    }
    // BEGIN IMMEDIATE on the file; on a server the table is locked against every other writer,
    // so the next desk reads the vet's day with this booking in it.
    Transaction transaction(db);
    if (!transaction.isActive())
        return saved;
    // The lock has to come before the search for clashes, or two desks could both find the same
    // time free. PostgreSQL's EXCLUSIVE mode still lets plain reads through, so other desks can go
    // on viewing the agenda.
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return saved;
    if (holdsTime(appointment.state)) {
        Query query(db, selectAll() + QStringLiteral("WHERE %1 = :day AND %2 = :vet ORDER BY %3")
                                          .arg(Column::Day, Column::Vet, Column::Start));
        query.bind(QStringLiteral(":day"), appointment.day.toString(Qt::ISODate));
        query.bind(QStringLiteral(":vet"), appointment.vet.trimmed());
        bool failed = false;
        for (const Appointment &other : readAll(query, &failed)) {
            // The row's own code is skipped so that an appointment being edited doesn't clash with
            // its stored self; a new one has code 0.
            if (other.code != appointment.code && holdsTime(other.state) &&
                overlaps(appointment, other)) {
                saved.outcome = Outcome::Missing;
                saved.refusal =
                    QStringLiteral("Il veterinario ha già un appuntamento in quell'orario: %1")
                        .arg(other.described());
                return saved;
            }
        }
        // A failed read yields an empty list, which would otherwise pass for a free day.
        if (failed)
            return saved;
    }
    Sql::Values values = columnValues(appointment);
    if (appointment.code == 0) {
        values.append({Column::BookedBy, appointment.bookedBy});
        // The day comes from Clock and the hour from the system's time.
        values.append({Column::BookedOn,
                       QDateTime(Clock::today(), QTime::currentTime()).toString(Qt::ISODate)});
        saved.code = Sql::insert(db, Column::Table, values);
        if (saved.code < 0 || !Trail::inserted(db, Column::Table, saved.code, values))
            return saved;
    } else {
        // The old values must be read before the update overwrites them, as the trail entry needs
        // both.
        const std::optional<Sql::Values> before =
            Trail::current(db, Column::Table, {Column::Code, appointment.code}, values);
        if (!before)
            return saved;
        const int rows = Sql::update(db, Column::Table, values, {Column::Code, appointment.code});
        // If the trail can't be written the function leaves without committing, so a change isn't
        // kept without its trace.
        if (rows > 0 && !Trail::changed(db, Column::Table, appointment.code, *before, values))
            return saved;
        if (rows <= 0) {
            saved.outcome = outcomeOfRows(rows);
            if (saved.outcome == Outcome::Missing)
                saved.refusal = QStringLiteral("L'appuntamento non esiste più");
            return saved;
        }
        saved.code = appointment.code;
    }
    if (!transaction.commit())
        return saved;
    saved.outcome = Outcome::Done;
    return saved;
}

// Restoring a cancelled appointment can be refused, because save searches again for a clash at its
// time. An unknown state is turned down there as well.
Saved setState(const Connection &db, qint64 code, const QString &state)
{
    bool failed = false;
    std::optional<Appointment> appointment = fetch(db, code, &failed);
    if (!appointment) {
        Saved saved;
        // The appointment is reported as gone only when the read itself worked; after a failed
        // read the outcome keeps its initial value.
        if (!failed) {
            saved.outcome = Outcome::Missing;
            saved.refusal = QStringLiteral("L'appuntamento non esiste più");
        }
        return saved;
    }
    appointment->state = state;
    return save(db, *appointment);
}

} // namespace Appointments
