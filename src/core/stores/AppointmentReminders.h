#pragma once

#include "core/Mail.h"
#include "core/stores/Appointments.h"

#include <QDate>
#include <QString>

#include <vector>

// The reminders of the appointments: one e-mail per appointment the day before, through the
// outbox (Outbox::Reminder), never twice for one appointment, none to an owner who refused them.
namespace AppointmentReminders {

// An appointment a reminder is due for, with its owner's address.
struct Due
{
    Appointment appointment;
    QString email;
};

// The booked or confirmed appointments of the day after `today` whose registered owner has an
// address and did not refuse reminders.
std::vector<Due> due(const Connection &db, const QDate &today, bool *failed = nullptr);

// The placeholders: {cliente} {animale} {giorno} (dd/MM/yyyy) {ora} {veterinario} {studio}.
QString fill(const QString &pattern, const Appointment &appointment, const QString &clinic);
QString defaultSubject();
QString defaultText();

// The mail settings of the reminders: those of the recalls' notices, with the reminders' own
// subject and text from the clinic's data.
MailSettings mailSettings(const Connection &db);

struct Sent
{
    QString owner;
    QString address;
    QString error; // empty when sent and recorded
};

struct Sending
{
    std::vector<Sent> sent;
    QString refusal; // another sender at work, or the database
};

// Sends the reminders due for the day after `today` through one session: the run is claimed
// first, then each appointment's message is claimed before it leaves and marked sent when the
// server took it. An appointment whose reminder left, or whose fate is unknown, is never sent
// again.
Sending send(const Connection &db, const MailSettings &settings, const QDate &today);

} // namespace AppointmentReminders
