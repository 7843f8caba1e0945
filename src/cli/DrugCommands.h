#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --importa-farmaci FILE.csv: reads the Ministry of Health's list of veterinary
// medicines into the catalogue and prints the summary (read, new, changed, withdrawn, refused
// lines with why). Ends with 0 when imported, 1 when the file or the database refused it, 2
// for wrong arguments or a folder without a database (never created here).
int importDrugs(const QStringList &arguments);

} // namespace CommandLine
