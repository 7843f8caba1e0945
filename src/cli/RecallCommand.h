#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --richiami-email: sends today's recall notices by e-mail, one per owner, through the
// mail server of the settings; prints each message sent and each that failed, with why. Ends
// with 0 when every message went (or none was due), 1 when any failed, 2 for wrong arguments.
// Run twice in a day, the second run finds nothing due.
int recallEmails(const QStringList &arguments);

} // namespace CommandLine
