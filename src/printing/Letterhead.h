#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The clinic's letterhead: the first four lines of a text file, written by the clinic with any
// editor and read afresh at every print.
namespace Letterhead {

// PTV-referti.txt (reports, consents, certificates, estimate) and PTV-fattura.txt (invoice),
// where DataFiles::find() finds them: beside the program, in the user's data folder, or among
// the installed files.
QString reportsFile();
QString invoiceFile();
// Tests read the files from a folder of their own and nowhere else; an empty path restores the
// usual search.
void setFolder(const QString &folder);

// The four letterhead lines, or nothing after an "ERRORE" box naming the file (missing,
// unreadable, or fewer than four lines).
std::optional<QStringList> read(const QString &path);

// The text of the bytes, UTF-8 when they are valid UTF-8 and Windows-1252 otherwise.
QString decode(const QByteArray &bytes);
// The lines of a text; a line ends at CR LF, CR or LF, and a final line end starts no line.
QStringList splitLines(const QString &text);

} // namespace Letterhead
