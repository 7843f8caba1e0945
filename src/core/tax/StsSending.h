#pragma once

#include "core/tax/StsFile.h"
#include "core/tax/StsRecords.h"

#include <QString>
#include <QStringList>

#include <functional>

// A year's sending to the Sistema Tessera Sanitaria from start to end: the files prepared, sent
// one by one with the vet's credentials, each protocollo kept with its records; then the
// outcomes asked for, the per-document errors and the PDF receipts kept.
namespace StsSending {

struct Result
{
    QStringList lines;            // what was done, in Italian (a protocollo, an outcome, a path)
    QStringList problems;         // what went wrong, in Italian
    QList<Sts::Refusal> refusals; // invoices left out
};

// Why nothing can be sent today: no credentials, the studio's data, an expired certificate.
// Empty when it can.
QString refusal();

// Asked before each file leaves, with the files sent so far and how many there are; false stops
// the sending there (the files left go at the next one).
using GoOn = std::function<bool(int sent, int files)>;

// Prepares the year's files and sends them; each file accepted is recorded with its protocollo.
// A failure stops at that file and marks nothing more as sent.
Result send(int year, qint64 limit = StsFile::LargestZip, const GoOn &goOn = {});

// Asks the outcome of every sending of the year not yet final and records it; the PDF receipt of
// a final one is kept beside its file.
Result updateOutcomes(int year);

// Fetches the PDF receipt of a protocollo into sts/<anno>/ and returns its path in `lines`.
Result saveReceipt(int year, const QString &protocol);

} // namespace StsSending
