#pragma once

#include <QStringList>

namespace CommandLine {

// --cartella-utente, as the desktop menu starts the program: the interface, with the database
// and stampe/ in the user's work folder (~/Zampalog, created on the first start) instead of
// wherever the desktop happens to start programs.
int startInUserFolder(const QStringList &arguments);

} // namespace CommandLine
