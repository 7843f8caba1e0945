#include "cli/RecallCommand.h"

#include "cli/CommandLine.h"
#include "core/Clock.h"
#include "core/ShortDate.h"
#include "core/stores/RecallNotices.h"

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
    const QDate today = Clock::today();
    const Connection db;
    if (!db.isOpen())
        return 1;
    const MailSettings settings = RecallNotices::mailSettings(db);
    bool failed = false;
    std::vector<DueRecall> withoutEmail;
    const std::vector<DueRecall> due =
        RecallNotices::dueForEmail(db, today, &failed, &withoutEmail);
    if (failed)
        return 1;
    // Those the job cannot reach are named every day until somebody calls or writes.
    const auto nameWithoutEmail = [&withoutEmail] {
        for (const OwnerRecalls &owner : Recalls::byOwner(withoutEmail))
            print(QStringLiteral("Senza e-mail, da chiamare o da scrivere: %1%2: %3 richiami")
                      .arg(owner.first().ownerName(),
                           owner.first().phone.isEmpty()
                               ? QString()
                               : QStringLiteral(" (tel. %1)").arg(owner.first().phone))
                      .arg(owner.recalls.size()));
    };
    if (due.empty()) {
        print(QStringLiteral("Nessun avviso da inviare oggi (%1).").arg(ShortDate::format(today)));
        nameWithoutEmail();
        return 0;
    }
    int sent = 0;
    int notSent = 0;
    RecallNotices::sendEmails(db, Recalls::byOwner(due), settings, today,
                              [&sent, &notSent](const RecallNotices::Sent &one) {
                                  if (one.error.isEmpty()) {
                                      ++sent;
                                      print(QStringLiteral("Inviato a %1 <%2>: %3 richiami")
                                                .arg(one.owner, one.address)
                                                .arg(one.recalls));
                                  } else {
                                      ++notSent;
                                      printError(QStringLiteral("NON inviato a %1 <%2>: %3")
                                                     .arg(one.owner, one.address, one.error));
                                  }
                              });
    print(QStringLiteral("Avvisi inviati: %1; non inviati: %2.").arg(sent).arg(notSent));
    nameWithoutEmail();
    return notSent == 0 ? 0 : 1;
}

} // namespace CommandLine
