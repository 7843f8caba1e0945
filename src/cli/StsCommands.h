#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --sts ANNO [CARTELLA]: writes the year's files for the Sistema Tessera Sanitaria
// (in CARTELLA, by default sts/ANNO beside the database) and prints their paths. The invoices
// that cannot be sent are listed on standard error; the status is then 1 (the files of the
// others are written all the same), 2 for wrong arguments or when nothing could be written.
int stsFiles(const QStringList &arguments);

} // namespace CommandLine
