/*
 * Picks the next day's appointments that deserve a reminder, builds each message from a pattern,
 * and mails them under the outbox's control. The path runs through send: it claims the run, gets
 * the list from due, and for each entry registers and claims a key, fills subject and text, and
 * records the result. Mail settings are passed in by the caller, and mailSettings is where they
 * get the reminders' own wording. A failure that would hit every message stops the mailing but not
 * the loop, so the remaining entries are still reported.
 */
#include "core/stores/AppointmentReminders.h"

#include "core/db/columns/AppointmentColumns.h"
#include "core/db/columns/ClientColumns.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Outbox.h"
#include "core/stores/RecallNotices.h"

namespace AppointmentReminders {

namespace {

// The key rests on the appointment's code alone, so code 42 gives "appuntamento:42" whatever its
// day or hour. An appointment moved to another day keeps its key.
QString keyOf(const Appointment &appointment)
{
    return QStringLiteral("appuntamento:%1").arg(appointment.code);
}

} // namespace

// A failed read can leave a partial list, so the result counts only when failed comes back false.
std::vector<Due> due(const Connection &db, const QDate &today, bool *failed)
{
    namespace Visit = AppointmentColumns;
    namespace Owner = ClientColumns;
    std::vector<Due> found;
    bool readFailed = false;
    // The list is read once, before the first pass. If that read fails the loop has nothing to go
    // through and readFailed is already set.
    for (const Appointment &appointment : Appointments::ofDay(db, today.addDays(1), &readFailed)) {
        // A code of 0 or less means no registered client is linked, so there is no record to take
        // an address from.
        if (appointment.clientCode <= 0 || (appointment.state != Appointments::Booked &&
                                            appointment.state != Appointments::Confirmed))
            continue;
        Query owner(db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :code")
                            .arg(Owner::Email, Owner::MessageConsent, Owner::Table, Owner::Code));
        owner.bind(QStringLiteral(":code"), appointment.clientCode);
        if (!owner.exec()) {
            readFailed = true;
            break;
        }
        if (!owner.next())
            continue;
        const QString email = owner.text(Owner::Email).trimmed();
        // Only "no" counts as a refusal, with case and outer spaces ignored: " NO " refuses, while
        // an empty field or other text does not.
        const bool refused = owner.text(Owner::MessageConsent)
                                 .trimmed()
                                 .compare(QStringLiteral("no"), Qt::CaseInsensitive) == 0;
        if (!email.isEmpty() && !refused)
            found.push_back({appointment, email});
    }
    if (failed)
        *failed = readFailed;
    return found;
}

// Every occurrence of a placeholder is replaced, and text in braces that isn't listed here stays
// as written. A start at five past nine becomes "09:05".
QString fill(const QString &pattern, const Appointment &appointment, const QString &clinic)
{
    QString text = pattern;
    text.replace(QStringLiteral("{cliente}"), appointment.clientName);
    text.replace(QStringLiteral("{animale}"), appointment.patientName);
    text.replace(QStringLiteral("{giorno}"),
                 appointment.day.toString(QStringLiteral("dd/MM/yyyy")));
    text.replace(QStringLiteral("{ora}"), appointment.start.toString(QStringLiteral("HH:mm")));
    text.replace(QStringLiteral("{veterinario}"), appointment.vet);
    text.replace(QStringLiteral("{studio}"), clinic);
    return text;
}

QString defaultSubject()
{
    return QStringLiteral("Promemoria appuntamento del {giorno} alle {ora}");
}

QString defaultText()
{
    return QStringLiteral("Gentile {cliente},\n\nle ricordiamo l'appuntamento di {animale} del "
                          "{giorno} alle {ora} con {veterinario}.\nSe non potesse venire, la "
                          "preghiamo di avvisarci.\n\nCordiali saluti\n{studio}");
}

MailSettings mailSettings(const Connection &db)
{
    MailSettings settings = RecallNotices::mailSettings(db);
    const QString subject = ClinicData::value(db, ClinicKeys::ReminderSubject);
    const QString text = ClinicData::value(db, ClinicKeys::ReminderText);
    // Trimming serves only to detect a blank setting; a stored wording that has content is used
    // with its spaces and line breaks intact.
    settings.subject = subject.trimmed().isEmpty() ? defaultSubject() : subject;
    settings.text = text.trimmed().isEmpty() ? defaultText() : text;
    return settings;
}

Sending send(const Connection &db, const MailSettings &settings, const QDate &today)
{
    Sending sending;
    // The run is claimed before the appointments are read, so a refused sender returns without
    // having read or sent any.
    Outbox::Run run(db, Outbox::Reminder);
    if (!run.isClaimed()) {
        sending.refusal = run.refusal();
        return sending;
    }
    bool failed = false;
    const std::vector<Due> reminders = due(db, today, &failed);
    // Nothing is mailed from a partial list: the whole run is given up, and the refusal tells this
    // apart from a day with no reminders.
    if (failed) {
        sending.refusal = QStringLiteral("Impossibile leggere gli appuntamenti nel database");
        return sending;
    }
    Mail::Session session(settings);
    QString stoppedBy;
    for (const Due &reminder : reminders) {
        Sent sent{reminder.appointment.clientName, reminder.email, {}};
        const QString key = keyOf(reminder.appointment);
        // Three results are possible: no value when registering or claiming failed, an empty list
        // when the key isn't ours to send, and an item when this run must send it.
        std::optional<QList<Outbox::Item>> taken;
        if (run.add({key}))
            taken = run.take({key});
        // Sent before, or of unknown fate: never again on its own.
        if (taken && taken->isEmpty())
            continue;
        // A message that could not be claimed must not leave, as no record would prevent a second
        // one. The error also goes into stoppedBy, so later entries are not mailed either.
        if (!taken) {
            sent.error = QStringLiteral("impossibile registrare l'invio nel database");
            stoppedBy = sent.error;
        } else if (!stoppedBy.isEmpty()) {
            // A failure every message would meet (login refused, server unreachable).
            sent.error = stoppedBy;
            run.markNotSent(key, sent.error);
        } else {
            sent.error = session.send(
                {reminder.email, fill(settings.subject, reminder.appointment, settings.clinic),
                 fill(settings.text, reminder.appointment, settings.clinic)});
            if (!sent.error.isEmpty()) {
                run.markNotSent(key, sent.error);
                // Only a failure that the session says stops the run is carried over to the next
                // entries; after others, such as one concerning a single message, the loop goes on
                // sending.
                if (session.stopsRun())
                    stoppedBy = sent.error;
            } else if (!run.markSent(key, QStringLiteral("accettato dal server"))) {
                // It left and nothing says so: "in invio" stays, never sent again on its own.
                sent.error = QStringLiteral("inviato, ma non registrato nel database");
            }
        }
        // Reached by sent and failed entries alike; those skipped above because their key was
        // already dealt with don't appear in the result.
        sending.sent.push_back(sent);
    }
    return sending;
}

} // namespace AppointmentReminders
