#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --appuntamenti-promemoria: sends the reminders of tomorrow's appointments by e-mail,
// one per appointment, through the mail server of the recalls; prints each sent and each that
// failed. Ends with 0 when every reminder went (or none was due), 1 when any failed, 2 for wrong
// arguments or a folder without a database (which it never creates). Run twice, the second run
// sends nothing.
int appointmentReminders(const QStringList &arguments);

} // namespace CommandLine
