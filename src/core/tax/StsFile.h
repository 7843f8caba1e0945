#pragma once

#include "core/stores/Outbox.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The files of a sending to the Sistema Tessera Sanitaria: the documents as XML
// (730_precompilata.xsd) with the codici fiscali encrypted, checked against the schema, each
// zipped alone, at most 5 MB each, written owner-only under sts/<anno>/ beside the database.
namespace StsFile {

inline constexpr qint64 LargestZip = 5LL * 1024 * 1024;

// The folder of a year's files: sts/<anno> beside the database.
QString defaultFolder(int year);

// The XML of these documents, sent by the vet with that codice fiscale. Empty when the
// certificate cannot encrypt.
QByteArray document(const QList<Sts::Document> &documents, const QString &ownerTaxCode,
                    const StsCertificate::Certificate &certificate);

// The documents in groups whose file stays within `limit` bytes once zipped.
QList<QList<Sts::Document>> split(const QList<Sts::Document> &documents,
                                  const QString &ownerTaxCode,
                                  const StsCertificate::Certificate &certificate,
                                  qint64 limit = LargestZip);

// A zip holding the one file `name` with these bytes; empty on failure.
QByteArray zip(const QString &name, const QByteArray &content);
// The one file in a zip (its name in `name`); empty when the zip cannot be read.
QByteArray unzip(const QByteArray &zip, QString *name = nullptr);
// Every file in a zip, in order; nothing when the zip cannot be read.
QList<QByteArray> unzipAll(const QByteArray &zip);

struct Outcome
{
    QStringList paths;            // the zip files written
    QList<Sts::Refusal> refusals; // invoices left out
    QStringList problems;         // what stopped everything, in Italian
    int documents = 0;            // the records written
};

// Works out the year's sending, writes its files into `folder` (default: defaultFolder()), and
// records them as prepared in place of those prepared before and never sent. The STS's sender
// claim is held meanwhile, so nothing another desk is uploading is replaced: while one works,
// the outcome's problem says who. A superseded file is deleted only from defaultFolder().
Outcome prepare(int year, const QString &folder = QString(), qint64 limit = LargestZip);
// The same within a sender's claim already held on `db`.
Outcome prepare(const Connection &db, Outbox::Run &run, int year, const QString &folder,
                qint64 limit);

} // namespace StsFile
