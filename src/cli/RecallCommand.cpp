/*
 * Sends the recall notices due today by e-mail and prints what became of them. The mail settings
 * are checked, the database is opened, and send() is then tried until it is no longer refused
 * because of another sending, or until the patience runs out. It receives a callback that reads
 * the due recalls and a hook that counts and prints each result. Both write to local variables by
 * reference, and the closing report and the exit status are built from those.
 */
#include "cli/RecallCommand.h"

#include "cli/CommandLine.h"
#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/stores/RecallNotices.h"

#include <QDeadlineTimer>
#include <QThread>

namespace CommandLine {

int recallEmails(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        printError(QStringLiteral("Uso: zampalog --richiami-email"));
        return 2;
    }
    // The desk's part says what is missing before the database is opened.
    const QString missing = Mail::load().missing();
    if (!missing.isEmpty()) {
        printError(QStringLiteral("Nessun avviso inviato: %1 (gruppo [posta] del file delle "
                                  "impostazioni).")
                       .arg(missing));
        return 1;
    }
    // The date is taken once, so a wait that crosses midnight does not change which day's recalls
    // are read.
    const QDate today = Clock::today();
    const Connection db;
    if (!db.isOpen())
        return 1;
    const MailSettings settings = RecallNotices::mailSettings(db);
    bool failed = false;
    std::vector<DueRecall> withoutEmail;
    // Read once the run is claimed: what another sender sent meanwhile is not due any more.
    const auto due = [&db, &today, &failed, &withoutEmail] {
        // The callback can run again on a later attempt, so the list starts empty each time and
        // owners found earlier are not carried over.
        withoutEmail.clear();
        return Recalls::byOwner(RecallNotices::dueForEmail(db, today, &failed, &withoutEmail));
    };
    int sent = 0;
    int notSent = 0;
    int uncertain = 0;
    RecallNotices::SendingHooks hooks;
    hooks.progress = [&sent, &notSent, &uncertain](const RecallNotices::Sent &one) {
        if (one.error.isEmpty()) {
            ++sent;
            print(QStringLiteral("Inviato a %1 <%2>: %3 richiami")
                      .arg(one.owner, one.address)
                      .arg(one.recalls));
            return;
        }
        // The conditional yields one of the two counters itself, so exactly one is incremented: an
        // uncertain message is not counted among those not sent.
        ++(one.uncertain ? uncertain : notSent);
        printError(
            QStringLiteral("NON inviato a %1 <%2>: %3").arg(one.owner, one.address, one.error));
    };
    // Another desk's job at the same time: this one waits for it, then sends what is left.
    RecallNotices::Sending sending;
    // 2 * 60 * 1000 is 120000 milliseconds, two minutes. The deadline is looked at after an
    // attempt, so at least one is made.
    QDeadlineTimer patience(qint64(2) * 60 * 1000);
    for (;;) {
        sending = RecallNotices::send(db, due, settings, today, hooks);
        // The opening words of the refusal are what mark it as worth waiting for; if that text is
        // reworded where it is produced, this loop stops retrying. Other refusals end the loop at
        // once.
        if (sending.refusal.isEmpty() || !sending.refusal.startsWith(QStringLiteral("un invio")) ||
            patience.hasExpired())
            break;
        QThread::sleep(1);
    }
    if (!sending.refusal.isEmpty()) {
        printError(QStringLiteral("Nessun avviso inviato: %1.").arg(sending.refusal));
        return 1;
    }
    // Set through the callback when the due recalls could not be read; without this check an empty
    // result would be announced as nothing to send.
    if (failed)
        return 1;
    // Those the job cannot reach are named every day until somebody calls or writes.
    const auto nameWithoutEmail = [&withoutEmail] {
        // Grouping by owner gives one line with a count to somebody who has several recalls. The
        // telephone part is left out when no number is stored.
        for (const OwnerRecalls &owner : Recalls::byOwner(withoutEmail))
            print(QStringLiteral("Senza e-mail, da chiamare o da scrivere: %1%2: %3 richiami")
                      .arg(owner.first().ownerName(),
                           owner.first().phone.isEmpty()
                               ? QString()
                               : QStringLiteral(" (tel. %1)").arg(owner.first().phone))
                      .arg(owner.recalls.size()));
    };
    if (sending.sent.empty()) {
        print(QStringLiteral("Nessun avviso da inviare oggi (%1).").arg(ShortDate::format(today)));
        nameWithoutEmail();
        return 0;
    }
    print(QStringLiteral("Avvisi inviati: %1; non inviati: %2.").arg(sent).arg(notSent));
    if (uncertain > 0)
        printError(QStringLiteral("Esito incerto: %1 (da verificare in \"Richiami in "
                                  "Scadenza\": non vengono inviati di nuovo da soli).")
                       .arg(uncertain));
    nameWithoutEmail();
    if (sending.recordFailed)
        printError(QStringLiteral("Invio interrotto: il database non registra gli invii. "
                                  "Controllare che il database sia raggiungibile e scrivibile, "
                                  "poi lanciare di nuovo il comando."));
    // The whole && chain is the condition: five sent and one uncertain ends with 1. Owners without
    // e-mail do not affect the status.
    return notSent == 0 && uncertain == 0 && !sending.recordFailed ? 0 : 1;
}

} // namespace CommandLine
