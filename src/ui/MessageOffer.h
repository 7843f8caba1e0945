#pragma once

#include "ui/Messages.h"

#include <functional>

namespace Messages {
// A notice (no icon, the program's title "Zampalog") that offers something with Yes and No,
// without waiting: `accepted` runs if the user says Yes. With a sink set, the sink receives it
// as a notice and nothing is accepted.
void offer(const QString &text, std::function<void()> accepted);
// The same, and `then` runs once the box is answered, whatever the answer (with a sink: at once,
// after the notice), so that what comes next never hides the offer.
void offer(const QString &text, std::function<void()> accepted, std::function<void()> then);
// Opens the file with the desktop's program for its type; when there is none, says so in an
// "ERRORE" box with the file's path. False when it could not be opened.
bool openFile(const QString &path);
} // namespace Messages
