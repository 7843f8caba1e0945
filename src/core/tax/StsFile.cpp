/*
 * Turns a year's documents into zipped XML files on disk, with matching records in the database.
 * prepare() gets the documents from Sts::plan, has split() share them out by zipped size, then
 * builds, checks and zips each group in memory. Only when every zip is ready does it drop the
 * earlier prepared records and files, write the new files and record them one by one. split() and
 * document() assemble their text from the same head, fragments and Tail, so the sizes measured by
 * one hold closely for the other. unzip() and unzipAll() go the other way, from the bytes of a zip
 * to its contents.
 */
#include "core/tax/StsFile.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/Rights.h"
#include "core/db/DatabaseFile.h"
#include "core/tax/StsSchema.h"
#include "core/tax/StudioData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

namespace StsFile {

namespace {

// Works in whole cents, so no rounding enters: 12205 gives "122.05" and 5 gives "0.05". It expects
// an amount that is not negative; fragment() skips those of zero or less.
QString amountText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Serves both the document's own identity and that of the document it refunds, which differ only
// in date and number.
void writeId(QXmlStreamWriter &xml, const QString &element, const QString &vatNumber,
             const QDate &issued, const QString &number)
{
    xml.writeStartElement(element);
    xml.writeTextElement(QStringLiteral("pIva"), vatNumber);
    xml.writeTextElement(QStringLiteral("dataEmissione"), issued.toString(Qt::ISODate));
    xml.writeStartElement(QStringLiteral("numDocumentoFiscale"));
    xml.writeTextElement(QStringLiteral("dispositivo"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("numDocumento"), number);
    xml.writeEndElement();
    xml.writeEndElement();
}

// One documentoSpesa, the codice fiscale encrypted; empty when it cannot be.
QByteArray fragment(const Sts::Document &document, const StsCertificate::Certificate &certificate)
{
    QString taxCode;
    // When the client is opposed nothing is encrypted: cfCittadino is left out below and
    // flagOpposizione is 1.
    if (!document.opposed) {
        const std::optional<QString> encrypted =
            StsCertificate::encrypt(certificate, document.taxCode);
        if (!encrypted)
            return {};
        taxCode = *encrypted;
    }
    QByteArray out;
    // No XML declaration is started here: the fragment is a piece to be placed between head() and
    // Tail.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartElement(QStringLiteral("documentoSpesa"));
    writeId(xml, QStringLiteral("idSpesa"), document.vatNumber, document.issued, document.number);
    if (document.isRefund())
        writeId(xml, QStringLiteral("idRimborso"), document.vatNumber, document.refundedIssued,
                document.refundedNumber);
    xml.writeTextElement(QStringLiteral("dataPagamento"), document.paid.toString(Qt::ISODate));
    // Paid before the invoice was issued, as 3 May for an invoice of 5 May. Payment on the same
    // day gets no flag.
    if (document.paid < document.issued)
        xml.writeTextElement(QStringLiteral("flagPagamentoAnticipato"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("flagOperazione"), QString(document.operation));
    if (!document.opposed)
        xml.writeTextElement(QStringLiteral("cfCittadino"), taxCode);
    xml.writeTextElement(QStringLiteral("pagamentoTracciato"),
                         document.traced ? QStringLiteral("SI") : QStringLiteral("NO"));
    xml.writeTextElement(QStringLiteral("tipoDocumento"), QStringLiteral("F"));
    xml.writeTextElement(QStringLiteral("flagOpposizione"),
                         document.opposed ? QStringLiteral("1") : QStringLiteral("0"));
    // The fees with ENPAV and IVA, then a stamp duty the client paid on its own line.
    for (const qint64 cents : {document.amountCents, document.stampCents}) {
        // An amount of 12205 with a stamp of 200 writes two voceSpesa, "122.05" and "2.00"; with
        // no stamp only the first is written.
        if (cents <= 0)
            continue;
        xml.writeStartElement(QStringLiteral("voceSpesa"));
        xml.writeTextElement(QStringLiteral("tipoSpesa"), QStringLiteral("SV"));
        xml.writeTextElement(QStringLiteral("importo"), amountText(cents));
        // Each line carries either the nature or the rate, never both, and the stamp line takes
        // the same one as the fees.
        if (!document.vatNature.isEmpty())
            xml.writeTextElement(QStringLiteral("naturaIVA"), document.vatNature);
        else
            xml.writeTextElement(QStringLiteral("aliquotaIVA"), document.vatRate);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    out.append('\n');
    return out;
}

// Leaves precompilata open for the fragments; Tail closes it. Base64 has no character that XML
// must escape, so the encrypted code is inserted as it is.
QByteArray head(const QString &ownerTaxCode, const StsCertificate::Certificate &certificate)
{
    const std::optional<QString> owner = StsCertificate::encrypt(certificate, ownerTaxCode);
    if (!owner)
        return {};
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<precompilata>\n"
                             " <proprietario>\n  <cfProprietario>") +
           owner->toLatin1() + QByteArrayLiteral("</cfProprietario>\n </proprietario>\n");
}

const QByteArray Tail = QByteArrayLiteral("</precompilata>\n");

// Fragments whose document would go over `limit` once zipped, split in halves until each fits.
void group(const QList<QByteArray> &fragments, const QList<Sts::Document> &documents,
           const QByteArray &top, qint64 limit, QList<QList<Sts::Document>> *groups)
{
    // split() ends with a call to this function even when it was given no documents; no empty
    // group is made of them.
    if (fragments.isEmpty())
        return;
    QByteArray text = top;
    for (const QByteArray &piece : fragments)
        text += piece;
    text += Tail;
    // A single fragment cannot be halved, so it is accepted whatever its size, which also ends the
    // recursion. This zip is only a measure and is thrown away; prepare() compares the final one
    // with the limit.
    if (fragments.size() == 1 || zip(QStringLiteral("documento.xml"), text).size() <= limit) {
        groups->append(documents);
        return;
    }
    // Both lists are cut at the same index, because fragment i belongs to document i. Five become
    // two and three, neither half is empty, and doing the first half first keeps the order.
    const qsizetype half = fragments.size() / 2;
    group(fragments.mid(0, half), documents.mid(0, half), top, limit, groups);
    group(fragments.mid(half), documents.mid(half), top, limit, groups);
}

// Sources are counted by reference: this gives up one reference, and the memory goes with the
// last.
struct FreeSource
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

} // namespace

// Only works out the path; prepare() creates the folder.
QString defaultFolder(int year)
{
    return QFileInfo(DatabaseFile::path())
        .absoluteDir()
        .filePath(QStringLiteral("sts/%1").arg(year));
}

// All or nothing: one document that cannot be encrypted makes the whole result empty, so no file
// goes out with an invoice silently missing.
QByteArray document(const QList<Sts::Document> &documents, const QString &ownerTaxCode,
                    const StsCertificate::Certificate &certificate)
{
    QByteArray text = head(ownerTaxCode, certificate);
    if (text.isEmpty())
        return {};
    for (const Sts::Document &document : documents) {
        const QByteArray piece = fragment(document, certificate);
        if (piece.isEmpty())
            return {};
        text += piece;
    }
    return text + Tail;
}

// Encrypts every document just to measure it and returns only the grouping; document() encrypts
// again for the real file. PKCS#1 v1.5 padding is random, so the two texts differ in content
// though not in length, and their zips may differ slightly in size.
QList<QList<Sts::Document>> split(const QList<Sts::Document> &documents,
                                  const QString &ownerTaxCode,
                                  const StsCertificate::Certificate &certificate, qint64 limit)
{
    QList<QList<Sts::Document>> groups;
    const QByteArray top = head(ownerTaxCode, certificate);
    // The text compresses about four times: groups of four times the limit are zipped and
    // halved while their zip is too large.
    QList<QByteArray> fragments;
    QList<Sts::Document> members;
    qint64 size = top.size() + Tail.size();
    for (const Sts::Document &document : documents) {
        const QByteArray piece = fragment(document, certificate);
        // With the limit at 5 MB a batch closes before its text passes 20,971,520 bytes. A piece
        // larger than that still enters an empty batch, alone.
        if (!fragments.isEmpty() && size + piece.size() > 4 * limit) {
            group(fragments, members, top, limit, &groups);
            fragments.clear();
            members.clear();
            size = top.size() + Tail.size();
        }
        // A piece that failed to encrypt is empty but keeps its document in the group, so
        // document() fails on it later and the invoice is not lost unnoticed.
        fragments.append(piece);
        members.append(document);
        size += piece.size();
    }
    // The last batch is still open when the loop ends.
    group(fragments, members, top, limit, &groups);
    return groups;
}

// Builds the archive in a memory buffer that libzip treats as its output file, then reads the
// buffer back.
QByteArray zip(const QString &name, const QByteArray &content)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, FreeSource> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        return {};
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive)
        return {};
    // The archive releases the buffer when it closes; the program still reads it afterwards.
    zip_source_keep(buffer.get());
    // The final 0 tells libzip not to free content, which it does not copy either: the bytes must
    // stay alive until zip_close reads them.
    zip_source_t *file = zip_source_buffer(archive, content.constData(),
                                           static_cast<zip_uint64_t>(content.size()), 0);
    // The archive owns the source only once zip_file_add succeeds; after a failure it must be
    // freed here.
    if (!file || zip_file_add(archive, name.toUtf8().constData(), file, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(file);
        zip_discard(archive);
        return {};
    }
    // The compression and writing happen in this call. When it fails the archive stays open, so it
    // is discarded to release it.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return {};
    }
    QByteArray out;
    if (zip_source_open(buffer.get()) < 0)
        return {};
    // The position at the end of the buffer is the size of the zip.
    zip_source_seek(buffer.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer.get());
    zip_source_seek(buffer.get(), 0, SEEK_SET);
    if (size > 0) {
        out.resize(static_cast<qsizetype>(size));
        if (zip_source_read(buffer.get(), out.data(), static_cast<zip_uint64_t>(size)) != size)
            out.clear();
    }
    zip_source_close(buffer.get());
    return out;
}

// Accepts only an archive with exactly one entry whose size is known. The data is not copied, so
// it must outlive the archive.
QByteArray unzip(const QByteArray &data, QString *name)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(
        data.constData(), static_cast<zip_uint64_t>(data.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    // An opened archive owns the source and releases it when discarded; only after a failed
    // opening is it freed here.
    if (!archive) {
        zip_source_free(source);
        return {};
    }
    QByteArray out;
    zip_stat_t info;
    if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &info) == 0 &&
        (info.valid & ZIP_STAT_SIZE) != 0) {
        // Set before the content is read, so the name may be filled in even when the result is
        // empty.
        if (name)
            *name = QString::fromUtf8(info.name);
        zip_file_t *file = zip_fopen_index(archive, 0, 0);
        if (file) {
            out.resize(static_cast<qsizetype>(info.size));
            // A short read counts as a failure and gives back nothing, not a truncated file.
            if (zip_fread(file, out.data(), info.size) != static_cast<zip_int64_t>(info.size))
                out.clear();
            zip_fclose(file);
        }
    }
    // Closes without writing anything back.
    zip_discard(archive);
    return out;
}

QList<QByteArray> unzipAll(const QByteArray &data)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(
        data.constData(), static_cast<zip_uint64_t>(data.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return {};
    }
    QList<QByteArray> files;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        // The size declared in the zip is checked before that much memory is requested. An entry
        // over 64 MiB, or without a size, is skipped and the others are still read, so positions
        // in the result may not match those in the zip.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0 ||
            (info.valid & ZIP_STAT_SIZE) == 0 || info.size > 64ULL * 1024 * 1024)
            continue;
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file)
            continue;
        QByteArray content(static_cast<qsizetype>(info.size), '\0');
        if (zip_fread(file, content.data(), info.size) == static_cast<zip_int64_t>(info.size))
            files.append(content);
        zip_fclose(file);
    }
    zip_discard(archive);
    return files;
}

// Checks the right and the certificate before taking the sender's claim, so a refusal on either
// never holds it. The claim lasts until the other overload has returned. Without the right the
// outcome is empty, with no problem text.
Outcome prepare(int year, const QString &folder, qint64 limit)
{
    if (!Rights::check(Rights::Action::StsSending))
        return Outcome{};
    const StsCertificate::Certificate certificate = StsCertificate::current();
    const QString refused = StsCertificate::refusal(certificate, Clock::today());
    if (!refused.isEmpty()) {
        Outcome outcome;
        outcome.problems << refused;
        return outcome;
    }
    const Connection db;
    Outbox::Run run(db, Outbox::Sts);
    if (!run.isClaimed()) {
        Outcome outcome;
        outcome.problems << run.refusal();
        return outcome;
    }
    return prepare(db, run, year, folder, limit);
}

Outcome prepare(const Connection &db, Outbox::Run &run, int year, const QString &folder,
                qint64 limit)
{
    Outcome outcome;
    const QString target = folder.isEmpty() ? defaultFolder(year) : folder;
    // Checked again because this overload can be called directly, by a sender that already holds
    // the claim.
    const StsCertificate::Certificate certificate = StsCertificate::current();
    const QString refused = StsCertificate::refusal(certificate, Clock::today());
    if (!refused.isEmpty()) {
        outcome.problems << refused;
        return outcome;
    }
    std::optional<Sts::Plan> plan = Sts::plan(db, year);
    if (!plan) {
        outcome.problems << QStringLiteral("Impossibile leggere le fatture dal database");
        return outcome;
    }
    // Refused invoices are reported and the rest go on; a single problem stops the whole sending.
    outcome.refusals = plan->refusals;
    outcome.problems = plan->problems;
    if (!outcome.problems.isEmpty())
        return outcome;
    // With nothing to send, what was prepared before stays untouched.
    if (plan->documents.isEmpty())
        return outcome;

    const QString owner = Studio::load().taxCode.trimmed().toUpper();
    const QList<QList<Sts::Document>> groups = split(plan->documents, owner, certificate, limit);
    if (!Files::makePrivateFolder(target)) {
        outcome.problems << QStringLiteral("Impossibile creare la cartella %1").arg(target);
        return outcome;
    }
    const QDir dir(target);
    // One stamp serves all the files of this run, and the number tells them apart:
    // STS_2025_20260102101112_01, then _02.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QList<std::pair<QString, QByteArray>> files;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QString base =
            QStringLiteral("STS_%1_%2_%3").arg(year).arg(stamp).arg(i + 1, 2, 10, QLatin1Char('0'));
        // A zip left by another run within the same second would have the same name, so _1, _2 and
        // so on are tried until one is free.
        for (int again = 1; dir.exists(base + QStringLiteral(".zip")); ++again)
            base = QStringLiteral("STS_%1_%2_%3_%4")
                       .arg(year)
                       .arg(stamp)
                       .arg(i + 1, 2, 10, QLatin1Char('0'))
                       .arg(again);
        const QByteArray text = document(groups[i], owner, certificate);
        const QStringList invalid = text.isEmpty()
                                        ? QStringList{QStringLiteral("Impossibile cifrare i codici "
                                                                     "fiscali con il certificato")}
                                        : StsSchema::problems(text);
        // Returning here, or anywhere in this loop, leaves the earlier records and files as they
        // were.
        if (!invalid.isEmpty()) {
            outcome.problems << invalid;
            return outcome;
        }
        const QByteArray packed = zip(base + QStringLiteral(".xml"), text);
        if (packed.isEmpty() || packed.size() > limit) {
            outcome.problems << QStringLiteral("Impossibile comprimere il file %1").arg(base);
            return outcome;
        }
        files.append({dir.absoluteFilePath(base + QStringLiteral(".zip")), packed});
    }

    // From here on stored state changes. The records go before their files, so a failure in the
    // database deletes no file.
    const std::optional<QStringList> superseded = Sts::dropPrepared(db, year);
    if (!superseded || !run.drop(*superseded)) {
        outcome.problems << QStringLiteral("Impossibile aggiornare l'archivio degli invii");
        return outcome;
    }
    // A file in a folder the user chose is the user's: only the program's own go.
    const QString ownFolder = QDir(defaultFolder(year)).absolutePath();
    for (const QString &old : *superseded) {
        if (QFileInfo(old).absolutePath() == ownFolder)
            QFile::remove(old);
    }
    // Walks groups in step with files, since files[i] was made from groups[i].
    qsizetype at = 0;
    for (const auto &[path, packed] : files) {
        QFile file(path);
        // The private file is created first and filled afterwards, so the data never sits in a
        // file with wider permissions. flush() brings out write errors that Qt's buffer would
        // hide.
        const bool written = Files::createPrivate(path) && file.open(QIODevice::WriteOnly) &&
                             file.write(packed) == packed.size() && file.flush();
        file.close();
        // The record comes last, once the whole zip is written and synced, so none is made for a
        // file whose writing failed.
        if (!written || !Files::sync(path) || !Sts::recordPrepared(db, year, groups[at], path)) {
            outcome.problems << QStringLiteral("Impossibile scrivere il file %1").arg(path);
            // One failure undoes the whole new set: this file, those already written and their
            // records. What was superseded above is not brought back.
            QFile::remove(path);
            for (const QString &done : std::as_const(outcome.paths))
                QFile::remove(done);
            Sts::dropPrepared(db, year);
            run.drop(outcome.paths);
            outcome.paths.clear();
            return outcome;
        }
        outcome.paths << path;
        outcome.documents += static_cast<int>(groups[at].size());
        ++at;
    }
    return outcome;
}

} // namespace StsFile
