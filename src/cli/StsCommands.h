#pragma once

#include <QStringList>

namespace CommandLine {

// zampalog --sts ANNO [CARTELLA]: writes the year's files for the Sistema Tessera Sanitaria
// (in CARTELLA, by default sts/ANNO beside the database) and prints their paths. The invoices
// that cannot be sent are listed on standard error; the status is then 1 (the files of the
// others are written all the same), 2 for wrong arguments or when nothing could be written.
int stsFiles(const QStringList &arguments);
// zampalog --sts-invia ANNO: prepares the year's files and sends them to the Sistema Tessera
// Sanitaria with the studio's credentials, printing each protocollo; 1 when something was not
// sent.
int stsSend(const QStringList &arguments);
// zampalog --sts-esito ANNO: asks the outcome of the year's sendings, keeps the receipts, and
// prints the outcomes and the state of each invoice.
int stsOutcome(const QStringList &arguments);

} // namespace CommandLine
