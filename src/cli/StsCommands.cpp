/*
 * Prepares, sends and follows up a year's invoices for the Sistema Tessera Sanitaria. The three
 * commands validate the year with yearOf(), warn about a certificate close to expiry, call StsFile
 * or StsSending and print what comes back. Problems and refusals are kept apart: problems concern
 * the operation, refusals name single invoices that were left out while the others go ahead.
 */
#include "cli/StsCommands.h"

#include "cli/CommandLine.h"
#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/tax/StsCertificate.h"
#include "core/tax/StsFile.h"
#include "core/tax/StsSending.h"

#include <QRegularExpression>

#include <optional>

namespace CommandLine {

namespace {

// Accepts 2015 to 2099: "26" fails the pattern, while "2014" passes it and is stopped by the lower
// bound. An empty result makes the callers print their usage.
std::optional<int> yearOf(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^20[0-9]{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const int year = text.toInt();
    return year >= 2015 ? std::optional<int>(year) : std::nullopt;
}

void printRefusals(const QList<Sts::Refusal> &refusals)
{
    if (refusals.isEmpty())
        return;
    printError(QStringLiteral("Fatture non inviabili (le altre vanno avanti):"));
    for (const Sts::Refusal &refusal : refusals)
        printError(QStringLiteral("- ") + Sts::readable(refusal.message));
}

// The warning the screen shows in the certificate's last days, on standard error.
void warnOfExpiry()
{
    const StsCertificate::Certificate certificate = StsCertificate::current();
    if (StsCertificate::stateOf(certificate, Clock::today()) == StsCertificate::State::ExpiringSoon)
        printError(StsCertificate::description(certificate, Clock::today()));
}

void printAll(const StsSending::Result &result)
{
    for (const QString &line : result.lines)
        print(Sts::readable(line));
    for (const QString &problem : result.problems)
        printError(Sts::readable(problem));
}

} // namespace

int stsFiles(const QStringList &arguments)
{
    // The emptiness test comes first because first() must not be called on an empty list.
    const std::optional<int> year = arguments.isEmpty() ? std::nullopt : yearOf(arguments.first());
    if (!year || arguments.size() > 2) {
        printError(QStringLiteral("Uso: zampalog --sts ANNO [CARTELLA]"));
        printError(QStringLiteral("Per esempio: zampalog --sts 2026"));
        return 2;
    }
    warnOfExpiry();
    const StsFile::Outcome outcome =
        StsFile::prepare(*year, arguments.size() == 2 ? arguments.at(1) : QString());
    // Problems end the command with 2, but the refusals are still printed, since they may help to
    // explain why nothing was prepared.
    if (!outcome.problems.isEmpty()) {
        printError(QStringLiteral("File per il Sistema Tessera Sanitaria non preparato:"));
        for (const QString &problem : outcome.problems)
            printError(QStringLiteral("- ") + Sts::readable(problem));
        printRefusals(outcome.refusals);
        return 2;
    }
    // A year without invoices is announced but is not a failure: the status depends on the
    // refusals alone, so with none of them it is 0.
    if (outcome.paths.isEmpty())
        printError(QStringLiteral("Nessuna fattura del %1 da inviare al Sistema Tessera "
                                  "Sanitaria")
                       .arg(*year));
    for (const QString &path : outcome.paths)
        print(path);
    printRefusals(outcome.refusals);
    return outcome.refusals.isEmpty() ? 0 : 1;
}

int stsSend(const QStringList &arguments)
{
    const std::optional<int> year =
        arguments.size() == 1 ? yearOf(arguments.first()) : std::nullopt;
    if (!year) {
        printError(QStringLiteral("Uso: zampalog --sts-invia ANNO"));
        return 2;
    }
    warnOfExpiry();
    const StsSending::Result result = StsSending::send(*year);
    printAll(result);
    printRefusals(result.refusals);
    // One refused invoice is enough for status 1, even when the sending itself reported no
    // problem.
    return result.problems.isEmpty() && result.refusals.isEmpty() ? 0 : 1;
}

int stsOutcome(const QStringList &arguments)
{
    const std::optional<int> year =
        arguments.size() == 1 ? yearOf(arguments.first()) : std::nullopt;
    if (!year) {
        printError(QStringLiteral("Uso: zampalog --sts-esito ANNO"));
        return 2;
    }
    warnOfExpiry();
    const StsSending::Result result = StsSending::updateOutcomes(*year);
    printAll(result);
    // Opened after updateOutcomes() has returned, so the rows listed below are read after the
    // update and not before it.
    const Connection db;
    if (const auto rows = Sts::rows(db, *year)) {
        // A credit note's number has its sign turned before printing: a row holding -3 is shown as
        // "Nota di credito 3", followed by its year.
        for (const Sts::Row &row : *rows)
            print(QStringLiteral("%1 %2/%3 del %4: %5")
                      .arg(row.creditNote ? QStringLiteral("Nota di credito")
                                          : QStringLiteral("Fattura"))
                      .arg(row.creditNote ? -row.invoiceNumber : row.invoiceNumber)
                      .arg(row.invoiceYear)
                      .arg(Sts::readable(row.date), Sts::readable(row.state)));
    }
    return result.problems.isEmpty() ? 0 : 1;
}

} // namespace CommandLine
