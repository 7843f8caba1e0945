#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/tax/StsRecords.h"

// The Sistema Tessera Sanitaria's web services (SOAP over HTTPS, pre-emptive HTTP Basic with the
// vet's user id and password): the upload of a zip (MTOM), the outcome of a sending
// (EsitoInvii), its per-document errors (DettaglioErrori, a zip of CSV files) and its PDF
// receipt (RicevutaPdf). Every call has a time limit; a failure says why in Italian and changes
// nothing. The password and the pincode are never written anywhere but the request.
namespace StsService {

// The time limit of one call, in seconds (the setting "sts/attesa", 120 by default).
int timeoutSeconds();

struct Call
{
    QString problem; // empty on success
};

struct Upload : Call
{
    QString protocol;
    QString code;        // codiceEsito ("000": accepted for processing)
    QString description; // descrizioneEsito
};
// Sends the zip at that path. The pincode is given encrypted.
Upload upload(const QString &zipPath, const QString &encryptedPincode, const QString &ownerTaxCode);

struct Outcome : Call
{
    int state = -1; // stato: 0/1 processing, 2 accepted, 3 accepted with errors, 5/9 rejected
    QString description;
    qint64 sent = 0, accepted = 0, warnings = 0, errors = 0;
};
Outcome outcome(const QString &protocol, const QString &encryptedPincode);

struct Errors : Call
{
    QList<Sts::DocumentError> documents;
};
Errors errors(const QString &protocol, const QString &encryptedPincode);

struct Receipt : Call
{
    QByteArray pdf;
};
Receipt receipt(const QString &protocol, const QString &encryptedPincode);

// The rows of the error CSV files in a zip: numDocumento, dataEmissione (ISO) and the code with
// its description.
QList<Sts::DocumentError> errorRows(const QByteArray &zip);

} // namespace StsService
