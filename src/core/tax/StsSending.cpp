/*
 * Sends a year's prepared zips to the Sistema TS and later collects their outcomes and PDF
 * receipts. Sending, updating outcomes and saving a receipt each obtain the encrypted pincode
 * first and stop without it. The sending claims the outbox, has the files prepared, registers them
 * there and uploads them one by one, recording each protocollo before the next file leaves. The
 * protocollo then ties the steps together: it groups the stored rows, is the key for asking the
 * service, and names the receipt. What happened comes back as Italian text in a Result.
 */
#include "core/tax/StsSending.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/Rights.h"
#include "core/db/columns/OutboxColumns.h"
#include "core/stores/Outbox.h"
#include "core/stores/Trail.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsService.h"
#include "core/tax/StsSettings.h"
#include "core/tax/StudioData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace StsSending {

namespace {

// Looks at the certificate's refusal before encrypting, so that the user reads why the certificate
// cannot be used today rather than a general encryption failure. Whenever nothing is returned,
// *problem has been set.
std::optional<QString> encryptedPincode(QString *problem)
{
    const StsCertificate::Certificate certificate = StsCertificate::current();
    const QString refused = StsCertificate::refusal(certificate, Clock::today());
    if (!refused.isEmpty()) {
        *problem = refused;
        return std::nullopt;
    }
    // Spaces around the stored pincode are cut before encryption, because afterwards they would be
    // sealed in as part of it.
    const std::optional<QString> pincode =
        StsCertificate::encrypt(certificate, StsSettings::credentials().pincode.trimmed());
    if (!pincode)
        *problem = QStringLiteral("Impossibile cifrare il pincode con il certificato del "
                                  "Sistema TS");
    return pincode;
}

// The groups match recordFinalOutcome, where 2, 3, 5 and 9 are final and any other number leaves
// the records waiting. A state added in one of the two places belongs in the other as well.
QString stateText(int state)
{
    switch (state) {
    case 0:
    case 1:
        return QStringLiteral("in elaborazione");
    case 2:
        return QStringLiteral("accolto");
    case 3:
        return QStringLiteral("accolto con errori");
    case 5:
    case 9:
        return QStringLiteral("scartato");
    default:
        return QStringLiteral("stato %1 sconosciuto").arg(state);
    }
}

// updateOutcomes tests for a file at this path to learn whether a receipt has come, so the same
// protocollo and file must keep giving the same path. File "/a/b/x.zip" with protocollo 77 gives
// "/a/b/ricevuta_77.pdf"; with no file name the receipt goes in the year's default folder.
QString receiptPath(int year, const QString &protocol, const QString &file)
{
    const QString folder =
        file.isEmpty() ? StsFile::defaultFolder(year) : QFileInfo(file).absolutePath();
    return QDir(folder).filePath(QStringLiteral("ricevuta_%1.pdf").arg(protocol));
}

// Replaces whatever is at the path: the old copy is removed so that the new one starts as a fresh
// file from createPrivate. True means that the bytes were written in full and Files::sync
// succeeded.
bool keep(const QString &path, const QByteArray &content)
{
    if (!Files::makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile::remove(path);
    QFile file(path);
    // The file is created private before it is opened, so the content does not land in one made
    // with default permissions. write() returns the bytes it took, so a short write counts as a
    // failure.
    const bool written = Files::createPrivate(path) && file.open(QIODevice::WriteOnly) &&
                         file.write(content) == content.size() && file.flush();
    file.close();
    return written && Files::sync(path);
}

// The pincode every request carries, encrypted with the certificate; nothing, with the reason
// among the result's problems, when the credentials or the certificate do not allow a request.
std::optional<QString> pincodeToSend(Result &result)
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        result.problems << refused;
        return std::nullopt;
    }
    QString problem;
    std::optional<QString> pincode = encryptedPincode(&problem);
    if (!pincode)
        result.problems << problem;
    return pincode;
}

// The protocols of the year still waiting for their outcome, in the order they were sent, and
// the file each protocol was sent from.
QStringList pendingProtocols(const QList<Sts::Sending> &rows, QHash<QString, QString> *files)
{
    QStringList pending;
    // One file can hold many documents, so several rows may share a protocollo and it is listed
    // once. Sent rows with protocolli A, A, B give A, B.
    for (const Sts::Sending &row : rows) {
        if (row.state == Sts::Sent && !pending.contains(row.protocol))
            pending << row.protocol;
        // Filled from rows in every state, not just the waiting ones, because updateOutcomes also
        // needs the file of a final row whose receipt is missing.
        files->insert(row.protocol, row.file);
    }
    return pending;
}

// The first arg() fills %1 to %3 together and each later one takes the lowest marker left, so the
// counts must be passed in the order of the text: sent, accepted, warnings, errors.
QString outcomeLine(const QString &protocol, const StsService::Outcome &outcome)
{
    return QStringLiteral("Protocollo %1: %2 (%3; inviati %4, accolti %5, con segnalazioni %6, "
                          "scartati %7)")
        .arg(protocol, stateText(outcome.state), outcome.description)
        .arg(outcome.sent)
        .arg(outcome.accepted)
        .arg(outcome.warnings)
        .arg(outcome.errors);
}

// Records a final outcome (accepted, with errors, rejected); false with nothing recorded while
// the sending is still being worked on, or after adding the problem to the result.
bool recordFinalOutcome(const Connection &db, const QString &protocol,
                        const StsService::Outcome &outcome, const QString &pincode, Result &result)
{
    bool recorded = true;
    if (outcome.state == 2) {
        recorded = Sts::recordOutcome(db, protocol, Sts::Accepted, outcome.description);
    } else if (outcome.state == 3) {
        // An outcome accepted with errors needs the list of rejected documents before anything is
        // recorded. If the list cannot be had, the rows stay as sent and the next update asks
        // again, instead of marking every document accepted.
        const StsService::Errors errors = StsService::errors(protocol, pincode);
        if (!errors.problem.isEmpty()) {
            result.problems << QStringLiteral("Protocollo %1, dettaglio degli errori: %2")
                                   .arg(protocol, errors.problem);
            return false;
        }
        // The whole protocollo is recorded as accepted, with the listed documents as the
        // exceptions.
        recorded =
            Sts::recordOutcome(db, protocol, Sts::Accepted, outcome.description, errors.documents);
    } else if (outcome.state == 5 || outcome.state == 9) {
        // Of a file turned away, the documents the service already holds are on it all the same.
        const StsService::Errors errors = StsService::errors(protocol, pincode);
        // These go to recordOutcome as exceptions to the rejection: a document the service already
        // holds is kept as accepted, so a later change to it goes as a variation and not as new.
        QList<Sts::DocumentError> held;
        for (const Sts::DocumentError &error : errors.documents) {
            if (Sts::isAlreadyHeld(error.message))
                held.append(error);
        }
        recorded = Sts::recordOutcome(db, protocol, Sts::Rejected, outcome.description, held);
    } else {
        // Still in progress, or a state not known here: no problem is added and the rows stay as
        // sent, so the next update asks again.
        return false;
    }
    if (!recorded)
        result.problems
            << QStringLiteral("Protocollo %1: impossibile registrare l'esito").arg(protocol);
    return recorded;
}

} // namespace

// Credentials are looked at before the certificate and the first obstacle found is the one
// returned, so a second one shows after the first is cured.
QString refusal()
{
    if (!StsSettings::credentials().complete())
        return QStringLiteral("Mancano le credenziali del Sistema TS (utente, password e "
                              "pincode): inserirle in \"Dati fiscali dello studio\" (menu "
                              "Fatture)");
    const StsCertificate::Certificate certificate = StsCertificate::current();
    return StsCertificate::refusal(certificate, Clock::today());
}

Result send(int year, qint64 limit, const GoOn &goOn)
{
    Result result;
    // Without the right, the result comes back with no lines and no problems.
    if (!Rights::check(Rights::Action::StsSending))
        return result;
    // Obtained before the outbox is claimed and the files are prepared, so missing credentials
    // leave no prepared records behind. The same encrypted pincode then serves every file of this
    // sending.
    const std::optional<QString> pincode = pincodeToSend(result);
    if (!pincode)
        return result;
    const Connection db;
    // One sender of the STS at a time, from the preparation to the last file's protocollo.
    Outbox::Run run(db, Outbox::Sts);
    if (!run.isClaimed()) {
        result.problems << run.refusal();
        return result;
    }
    const StsFile::Outcome prepared = StsFile::prepare(db, run, year, QString(), limit);
    result.refusals = prepared.refusals;
    result.problems = prepared.problems;
    // Problems stop the whole sending, while refusals concern single invoices: they are already in
    // the result and the other documents go on.
    if (!result.problems.isEmpty())
        return result;
    if (prepared.paths.isEmpty()) {
        result.lines << QStringLiteral("Nessuna fattura del %1 da inviare").arg(year);
        return result;
    }
    // All the files are registered and taken in the outbox before the first upload, so a database
    // failure at this point stops the sending while nothing has left.
    if (!run.add(prepared.paths) || !run.take(prepared.paths)) {
        result.problems << QStringLiteral("Impossibile registrare l'invio nel database: nulla è "
                                          "stato inviato");
        return result;
    }
    const QString owner = Studio::load().taxCode.trimmed().toUpper();
    const auto files = static_cast<int>(prepared.paths.size());
    for (const QString &path : prepared.paths) {
        // The count of files sent is the count of lines, which holds because each file sent adds
        // exactly one line and nothing else has added any before the loop. With two of three files
        // gone, goOn receives 2 and 3. Any other line added on this path would falsify the count.
        const auto sent = static_cast<int>(result.lines.size());
        if (goOn && !goOn(sent, files)) {
            result.problems << QStringLiteral("Invio interrotto: %1 file su %2 inviati; gli altri "
                                              "partiranno al prossimo invio")
                                   .arg(sent)
                                   .arg(files);
            return result;
        }
        const StsService::Upload upload = StsService::upload(path, *pincode, owner);
        // The first failed upload ends the sending. Files already sent keep their protocollo, and
        // their lines stay in the result beside the problem.
        if (!upload.problem.isEmpty()) {
            run.markNotSent(path, upload.problem);
            result.problems << upload.problem;
            return result;
        }
        // The protocollo is kept with the records in the step that marks the file sent; a file
        // whose mark fails stays in the outbox and goes again, which the service takes as held.
        const auto recorded = [&] {
            // The trail entry is written only once the protocollo is on the records, and a failure
            // of either makes the step fail and with it the mark.
            return Sts::recordSent(db, year, path, upload.protocol) &&
                   Trail::record(db,
                                 {Trail::Kind::StsSending,
                                  OutboxColumns::Table,
                                  QFileInfo(path).fileName(),
                                  {},
                                  Trail::json({{QStringLiteral("protocollo"), upload.protocol}})});
        };
        // The service has taken the file but the database has not kept that fact, so the message
        // carries the protocollo for the user to note down, and no further file leaves.
        if (!run.markSent(path, QStringLiteral("protocollo %1").arg(upload.protocol), recorded)) {
            result.problems << QStringLiteral("Il file %1 è stato accolto con protocollo %2, ma "
                                              "non è stato possibile registrarlo: annotare il "
                                              "protocollo")
                                   .arg(QFileInfo(path).fileName(), upload.protocol);
            return result;
        }
        result.lines
            << QStringLiteral("%1: protocollo %2").arg(QFileInfo(path).fileName(), upload.protocol);
    }
    return result;
}

// Works in two rounds: first the protocolli waiting for an outcome, then the receipts missing from
// earlier updates. A failure on one protocollo is added to the problems and the others go on.
Result updateOutcomes(int year)
{
    Result result;
    const std::optional<QString> pincode = pincodeToSend(result);
    if (!pincode)
        return result;
    const Connection db;
    const std::optional<QList<Sts::Sending>> rows = Sts::sendings(db, year);
    if (!rows) {
        result.problems << QStringLiteral("Impossibile leggere gli invii dal database");
        return result;
    }
    QHash<QString, QString> files;
    const QStringList pending = pendingProtocols(*rows, &files);
    // There is no return here, because receipts of earlier final outcomes may still have to be
    // fetched.
    if (pending.isEmpty())
        result.lines << QStringLiteral("Nessun invio del %1 in attesa di esito").arg(year);
    // A receipt is kept beside its file; one that failed to come is asked for again.
    const auto fetchReceipt = [&](const QString &protocol) {
        const StsService::Receipt receipt = StsService::receipt(protocol, *pincode);
        const QString path = receiptPath(year, protocol, files.value(protocol));
        if (!receipt.problem.isEmpty())
            result.problems << QStringLiteral("Protocollo %1: ricevuta non scaricata (%2); sarà "
                                              "richiesta di nuovo al prossimo aggiornamento "
                                              "dell'esito")
                                   .arg(protocol, receipt.problem);
        else if (!keep(path, receipt.pdf))
            result.problems << QStringLiteral("Protocollo %1: impossibile scrivere la ricevuta %2; "
                                              "sarà richiesta di nuovo al prossimo aggiornamento "
                                              "dell'esito")
                                   .arg(protocol, path);
        else
            result.lines << QStringLiteral("Ricevuta: %1").arg(path);
    };
    // Final protocolli with no receipt on disk. The list is made before any outcome is asked and
    // leaves out the pending ones, so no receipt is requested twice in one update.
    QStringList withoutReceipt;
    for (const Sts::Sending &row : *rows) {
        if ((row.state == Sts::Accepted || row.state == Sts::Rejected) && !row.protocol.isEmpty() &&
            !pending.contains(row.protocol) && !withoutReceipt.contains(row.protocol) &&
            !QFile::exists(receiptPath(year, row.protocol, files.value(row.protocol))))
            withoutReceipt << row.protocol;
    }
    for (const QString &protocol : pending) {
        const StsService::Outcome outcome = StsService::outcome(protocol, *pincode);
        if (!outcome.problem.isEmpty()) {
            result.problems << QStringLiteral("Protocollo %1: %2").arg(protocol, outcome.problem);
            continue;
        }
        result.lines << outcomeLine(protocol, outcome);
        // The receipt is asked for once the outcome is recorded; otherwise the rows are still
        // pending and the next update takes both up again.
        if (!recordFinalOutcome(db, protocol, outcome, *pincode, result))
            continue;
        fetchReceipt(protocol);
    }
    for (const QString &protocol : std::as_const(withoutReceipt))
        fetchReceipt(protocol);
    return result;
}

// Asks the service even when the receipt is already on disk, and replaces that copy.
Result saveReceipt(int year, const QString &protocol)
{
    Result result;
    const std::optional<QString> pincode = pincodeToSend(result);
    if (!pincode)
        return result;
    QString file;
    const Connection db;
    // The rows serve to find the folder of the sent file. If they cannot be read, or none has this
    // protocollo, file stays empty and receiptPath falls back to the default folder.
    if (const auto rows = Sts::sendings(db, year)) {
        for (const Sts::Sending &row : *rows) {
            if (row.protocol == protocol)
                file = row.file;
        }
    }
    const StsService::Receipt receipt = StsService::receipt(protocol, *pincode);
    if (!receipt.problem.isEmpty()) {
        result.problems << receipt.problem;
        return result;
    }
    const QString path = receiptPath(year, protocol, file);
    if (!keep(path, receipt.pdf)) {
        result.problems << QStringLiteral("Impossibile scrivere la ricevuta %1").arg(path);
        return result;
    }
    result.lines << path;
    return result;
}

} // namespace StsSending
