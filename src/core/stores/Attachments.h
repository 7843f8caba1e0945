#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// A file attached to an animal, a row of Allegati without its bytes.
struct Attachment
{
    qint64 code = 0;        // codice
    qint64 patientCode = 0; // codice_paziente
    qint64 cardNumber = 0;  // numeroscheda: the visit's record card, 0 for none
    QString fileName;       // nome_file
    QString kind;           // tipo: the MIME type
    qint64 size = 0;        // dimensione, in bytes
    QDate day;              // data
    QString time;           // ora, HH:mm
    QString by;             // registrato_da
    QByteArray thumbnail;   // anteprima: PNG, empty for files that are no picture
};

namespace Attachments {

// The largest file the clinic attaches: 50 MB.
inline constexpr qint64 MostBytes = qint64(50) * 1024 * 1024;

// The patient's attachments, oldest first, without their bytes.
QList<Attachment> ofPatient(const Connection &db, qint64 patientCode, bool *failed = nullptr);
// Keeps the file's bytes with the attachment; its new code, or -1 after reporting the failure.
qint64 add(const Connection &db, const Attachment &attachment, const QByteArray &content);
// The bytes of the attachment with that code; nothing when there is none (or after reporting a
// failure).
std::optional<QByteArray> content(const Connection &db, qint64 code);

} // namespace Attachments
