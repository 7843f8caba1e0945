/*
 * Generates the electronic file of an invoice or of a credit note, named on the command line by
 * number and year. Both commands parse the arguments alike, call their generator with or without a
 * target folder, and read the same Outcome type: a path means success and is printed, an empty
 * path means failure and the problems are listed.
 */
#include "cli/EInvoiceCommand.h"

#include "cli/CommandLine.h"
#include "core/tax/CreditNoteFile.h"
#include "core/tax/ElectronicInvoice.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace CommandLine {

int electronicInvoice(const QStringList &arguments)
{
    // Up to nine digits, a slash and exactly four digits: "12/2026" is split into 12 and 2026,
    // while "12/26" gets the usage lines. Nine digits always fit the qint64 they are converted to.
    static const QRegularExpression numberAndYear(QStringLiteral("^([0-9]{1,9})/([0-9]{4})$"));
    // first() must not be called on an empty list, so a default match, which has no match, takes
    // its place.
    const QRegularExpressionMatch match =
        arguments.isEmpty() ? QRegularExpressionMatch() : numberAndYear.match(arguments.first());
    if (arguments.isEmpty() || arguments.size() > 2 || !match.hasMatch()) {
        printError(QStringLiteral("Uso: zampalog --fattura-elettronica NUMERO/ANNO [CARTELLA]"));
        printError(QStringLiteral("Per esempio: zampalog --fattura-elettronica 12/2026"));
        return 2;
    }
    const qint64 number = match.captured(1).toLongLong();
    const int year = match.captured(2).toInt();
    // Recorded before generate() runs, so the cleanup can tell a folder that was already there. It
    // has a meaning only when a folder was given; the default folder is not passed to
    // removeFolderLeftEmpty().
    const bool existed = arguments.size() == 2 && QFileInfo::exists(arguments.at(1));
    const ElectronicInvoice::Outcome outcome =
        arguments.size() == 2 ? ElectronicInvoice::generate(number, year, arguments.at(1))
                              : ElectronicInvoice::generate(number, year);
    if (outcome.path.isEmpty()) {
        if (arguments.size() == 2)
            removeFolderLeftEmpty(arguments.at(1), existed);
        printError(QStringLiteral("Fattura elettronica non generata:"));
        for (const QString &problem : outcome.problems)
            printError(QStringLiteral("- ") + problem);
        return 1;
    }
    print(outcome.path);
    return 0;
}

// Takes the same steps as electronicInvoice(), but number and year are those of the credit note
// itself. A change to the argument shape or to the folder cleanup there has to be repeated here.
int creditNoteFile(const QStringList &arguments)
{
    static const QRegularExpression numberAndYear(QStringLiteral("^([0-9]{1,9})/([0-9]{4})$"));
    const QRegularExpressionMatch match =
        arguments.isEmpty() ? QRegularExpressionMatch() : numberAndYear.match(arguments.first());
    if (arguments.isEmpty() || arguments.size() > 2 || !match.hasMatch()) {
        printError(QStringLiteral("Uso: zampalog --nota-di-credito NUMERO/ANNO [CARTELLA]"));
        printError(QStringLiteral("Per esempio: zampalog --nota-di-credito 1/2026"));
        return 2;
    }
    const qint64 number = match.captured(1).toLongLong();
    const int year = match.captured(2).toInt();
    const bool existed = arguments.size() == 2 && QFileInfo::exists(arguments.at(1));
    const ElectronicInvoice::Outcome outcome =
        arguments.size() == 2 ? CreditNoteFile::generate(number, year, arguments.at(1))
                              : CreditNoteFile::generate(number, year);
    if (outcome.path.isEmpty()) {
        if (arguments.size() == 2)
            removeFolderLeftEmpty(arguments.at(1), existed);
        printError(QStringLiteral("Nota di credito elettronica non generata:"));
        for (const QString &problem : outcome.problems)
            printError(QStringLiteral("- ") + problem);
        return 1;
    }
    print(outcome.path);
    return 0;
}

} // namespace CommandLine
