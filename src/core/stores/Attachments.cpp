/*
 * Stores the files attached to animals as single database rows and reads them back in two steps.
 * ofPatient returns a patient's rows with their thumbnails but without the content, and content
 * then fetches the bytes of one row by the code found there. The calls share no state beyond the
 * connection passed in.
 */
#include "core/stores/Attachments.h"

#include "core/db/columns/AttachmentColumns.h"
#include "core/stores/Trail.h"

namespace Attachments {

namespace Column = AttachmentColumns;

QList<Attachment> ofPatient(const Connection &db, qint64 patientCode, bool *failed)
{
    // The files' bytes stay in the database: a list reads only what it shows.
    Query query(db,
                QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11 "
                               "WHERE %2 = :patient ORDER BY %1")
                    .arg(Column::Code, Column::PatientCode, Column::CardNumber, Column::FileName,
                         Column::Kind, Column::Size, Column::Day, Column::Time, Column::By)
                    .arg(Column::Thumbnail, Column::Table));
    query.bind(QStringLiteral(":patient"), patientCode);
    QList<Attachment> found;
    const bool ok = query.exec();
    // Written on success as well as on failure, so an empty list with the flag false means the
    // patient has no attachments.
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        Attachment attachment;
        attachment.code = query.value(Column::Code).toLongLong();
        attachment.patientCode = query.value(Column::PatientCode).toLongLong();
        // A NULL card number converts to 0, which is how add's "no card" comes back.
        attachment.cardNumber = query.value(Column::CardNumber).toLongLong();
        attachment.fileName = query.text(Column::FileName);
        attachment.kind = query.text(Column::Kind);
        attachment.size = query.value(Column::Size).toLongLong();
        attachment.day = QDate::fromString(query.text(Column::Day), Qt::ISODate);
        attachment.time = query.text(Column::Time);
        attachment.by = query.text(Column::By);
        attachment.thumbnail = query.value(Column::Thumbnail).toByteArray();
        found.append(attachment);
    }
    return found;
}

qint64 add(const Connection &db, const Attachment &attachment, const QByteArray &content)
{
    // The code in the attachment is ignored, and the size comes from the content itself, not from
    // attachment.size. A card number of 0 or less and an empty thumbnail are written as typed
    // NULLs: card 12 is stored as 12, card 0 as NULL.
    return Trail::insert(
        db, Column::Table,
        {{Column::PatientCode, attachment.patientCode},
         {Column::CardNumber, attachment.cardNumber > 0 ? QVariant(attachment.cardNumber)
                                                        : QVariant(QMetaType::fromType<qint64>())},
         {Column::FileName, attachment.fileName},
         {Column::Kind, attachment.kind},
         {Column::Size, qint64(content.size())},
         {Column::Day, attachment.day.toString(Qt::ISODate)},
         {Column::Time, attachment.time},
         {Column::By, attachment.by},
         {Column::Thumbnail, attachment.thumbnail.isEmpty()
                                 ? QVariant(QMetaType::fromType<QByteArray>())
                                 : QVariant(attachment.thumbnail)},
         {Column::Content, content}});
}

// Gives nullopt both when the query fails and when no row has the code; a row whose content is
// empty gives an empty array instead.
std::optional<QByteArray> content(const Connection &db, qint64 code)
{
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :code")
                        .arg(Column::Content, Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(Column::Content).toByteArray();
}

} // namespace Attachments
