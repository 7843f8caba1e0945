#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --fattura-elettronica NUMERO/ANNO [CARTELLA]: writes the electronic invoice of that
// invoice into CARTELLA (by default fatture-elettroniche beside the database) and prints the
// file's path; on failure prints why and ends with 1 (2 for wrong arguments).
int electronicInvoice(const QStringList &arguments);

// zampalog --nota-di-credito NUMERO/ANNO [CARTELLA]: the same for the credit note with that
// number in that year (TD04, naming the invoice it credits).
int creditNoteFile(const QStringList &arguments);

} // namespace CommandLine
