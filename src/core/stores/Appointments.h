#pragma once

#include "core/db/Database.h"
#include "core/stores/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// One appointment, a row of Appuntamenti. The owner and the animal are optional: a new owner
// may phone before being registered, with a name and a phone typed instead.
struct Appointment
{
    qint64 code = 0;        // codice
    QDate day;              // giorno
    QTime start;            // ora
    int minutes = 0;        // durata
    QString vet;            // veterinario
    qint64 clientCode = 0;  // codice_cliente, 0 when none
    qint64 patientCode = 0; // codice_paziente, 0 when none
    QString clientName;     // nome_cliente: the owner as shown ("Rossi Mario")
    QString patientName;    // nome_animale
    QString phone;          // telefono
    QString reason;         // motivo
    QString state;          // stato
    QString note;           // nota
    QString bookedBy;       // prenotato_da
    QString bookedOn;       // prenotato_il

    QTime end() const { return start.addSecs(minutes * 60); }
    // "10:00-10:30 Rossi Mario (Fido), dott. Bianchi": how a message names it.
    QString described() const;
};

// How the clinic's book is laid out, from the clinic's own data (DatiStudio).
struct AgendaLayout
{
    QStringList vets;
    int slotMinutes = 15;
    QTime opens{9, 0};
    QTime closes{19, 0};
    QList<int> workingDays{1, 2, 3, 4, 5}; // Qt's day numbers, 1 Monday

    bool works(const QDate &day) const { return workingDays.contains(day.dayOfWeek()); }
    // The starts of the day's slots, from opening to the last that ends by closing.
    QList<QTime> slotStarts() const;
};

// The clinic's appointments, vet by vet.
namespace Appointments {

// The states in the order of a visit.
inline const QString Booked = QStringLiteral("prenotato");
inline const QString Confirmed = QStringLiteral("confermato");
inline const QString Arrived = QStringLiteral("arrivato");
inline const QString InVisit = QStringLiteral("in visita");
inline const QString Done = QStringLiteral("concluso");
inline const QString NoShow = QStringLiteral("non presentato");
inline const QString Cancelled = QStringLiteral("annullato");
QStringList states();
// A cancelled appointment leaves its time free for another.
bool holdsTime(const QString &state);

AgendaLayout layout(const Connection &db);
// Keeps the vets and, when given, the slot's length, the hours and the days, for every desk.
// False after reporting the failure.
bool writeLayout(const Connection &db, const AgendaLayout &layout);

// The appointments of a day, by start and vet; of one vet between two days (both included).
QList<Appointment> ofDay(const Connection &db, const QDate &day, bool *failed = nullptr);
QList<Appointment> ofVet(const Connection &db, const QString &vet, const QDate &from,
                         const QDate &to, bool *failed = nullptr);
std::optional<Appointment> fetch(const Connection &db, qint64 code, bool *failed = nullptr);

// What became of a booking or a change.
struct Saved
{
    Outcome outcome = Outcome::Failed;
    qint64 code = 0;
    // Why it was refused, in Italian (a missing datum, the vet's other appointment at that time).
    QString refusal;
};

// Books a new appointment (code 0) or changes one, after checking in the same write transaction
// that the vet has no other appointment at that time, so that two desks booking one slot at the
// same moment get one booking and one refusal naming the other.
Saved save(const Connection &db, const Appointment &appointment);
// The state of one appointment, in one step; an appointment taken back from "annullato" is
// checked against the vet's others like a booking.
Saved setState(const Connection &db, qint64 code, const QString &state);

} // namespace Appointments
