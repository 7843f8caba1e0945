#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct StudioData;

// The clinic's letterhead: the first four lines of a text file, written by the clinic with any
// editor and read afresh at every print. Without a file of its own, the clinic's letterhead is
// made from its data on "Dati fiscali dello studio".
namespace Letterhead {

// The four lines a page prints, and whether they are those of the sample files that come with
// the program (the page then says "ESEMPIO").
struct Lines
{
    QStringList lines;
    bool sample = false;
};

// The words at the foot of a page printed with the sample letterhead.
inline const QString SampleNotice =
    QStringLiteral("ESEMPIO - intestazione di prova: scrivere i dati dello studio in "
                   "\"Dati fiscali dello studio\"");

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

// The letterhead of the invoice (invoiceFile()) and of the other documents (reportsFile()):
// the clinic's own file first; then the studio's data, once its name is set; then a sample
// file; else nothing after read()'s "ERRORE" box.
std::optional<Lines> forInvoice();
std::optional<Lines> forReports();

// The four lines made of the studio's data: its name, address, town and partita IVA with the
// phone. Empty while the studio has no name.
QStringList fromStudio(const StudioData &studio);

// Whether the lines are the first four of a sample file.
bool isSample(const QStringList &lines);

// The text of the bytes, UTF-8 when they are valid UTF-8 and Windows-1252 otherwise.
QString decode(const QByteArray &bytes);
// The lines of a text; a line ends at CR LF, CR or LF, and a final line end starts no line.
QStringList splitLines(const QString &text);

} // namespace Letterhead
