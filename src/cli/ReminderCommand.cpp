/*
 * Sends the appointment reminders by e-mail and prints one line for each result. The arguments,
 * the presence of the database and the mail settings are checked before the connection is opened.
 * Unlike a command that prints while it sends, this one receives the list of results when send()
 * returns and then reports and counts from it.
 */
#include "cli/ReminderCommand.h"

#include "cli/CommandLine.h"
#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/stores/AppointmentReminders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace CommandLine {

int appointmentReminders(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        printError(QStringLiteral("Uso: zampalog --appuntamenti-promemoria"));
        return 2;
    }
    // A scheduled job started in the wrong folder must not make an empty database there.
    if (!Engine::isServer() && !QFileInfo::exists(QLatin1StringView(DatabaseFileName))) {
        printError(QStringLiteral("Nessun promemoria inviato: nessun database in %1")
                       .arg(QDir::currentPath()));
        return 2;
    }
    const QString missing = Mail::load().missing();
    if (!missing.isEmpty()) {
        printError(QStringLiteral("Nessun promemoria inviato: %1 (gruppo [posta] del file delle "
                                  "impostazioni).")
                       .arg(missing));
        return 1;
    }
    const Connection db;
    if (!db.isOpen())
        return 1;
    const MailSettings settings = AppointmentReminders::mailSettings(db);
    // Another desk's job at the same time: this one waits for it, then sends what is left.
    AppointmentReminders::Sending sending;
    // Two minutes in milliseconds; the deadline is tested after each attempt, so the first is
    // always made.
    QDeadlineTimer patience(qint64(2) * 60 * 1000);
    for (;;) {
        // The date is asked again at each attempt, so a wait that crosses midnight goes on with
        // the new day.
        sending = AppointmentReminders::send(db, settings, Clock::today());
        // An empty refusal does not start with these words either, so a completed sending leaves
        // the loop here just as a refusal for another reason does.
        if (!sending.refusal.startsWith(QStringLiteral("un invio")) || patience.hasExpired())
            break;
        QThread::sleep(1);
    }
    if (!sending.refusal.isEmpty()) {
        printError(QStringLiteral("Nessun promemoria inviato: %1.").arg(sending.refusal));
        return 1;
    }
    int failed = 0;
    for (const AppointmentReminders::Sent &sent : sending.sent) {
        if (sent.error.isEmpty()) {
            print(QStringLiteral("Promemoria inviato a %1 <%2>").arg(sent.owner, sent.address));
        } else {
            ++failed;
            printError(QStringLiteral("Promemoria NON inviato a %1 <%2>: %3")
                           .arg(sent.owner, sent.address, sent.error));
        }
    }
    // Five results with two failures print 3 and end with 1; an empty list prints 0 and ends with
    // 0.
    print(QStringLiteral("Promemoria inviati: %1").arg(sending.sent.size() - failed));
    return failed > 0 ? 1 : 0;
}

} // namespace CommandLine
