/*
 * Imports an Access .mdb file from the command line. The arguments are sorted into file names and
 * the replace flag, the source is opened, and the import runs with a callback that redraws a
 * progress line on standard error. The reader is opened before the run, so an unreadable source
 * ends the command before the target is touched. The status is 2 for wrong arguments, 1 for a
 * failure and 0 only when the import has a report as well.
 */
#include "cli/ImportCommand.h"

#include "cli/CommandLine.h"
#include "core/db/Database.h"
#include "core/import/AccessImport.h"
#include "core/import/AccessReader.h"

#include <QElapsedTimer>

#include <cstdio>

#include <unistd.h>

namespace CommandLine {

namespace {

// Progress on the terminal: one line rewritten in place, at most a few times a second; without
// a terminal (a log file), nothing.
class Progress
{
public:
    // The clock starts here so that elapsed() already has a meaning at the first show().
    Progress() : m_terminal(::isatty(STDERR_FILENO) == 1) { m_clock.start(); }

    void show(const QString &table, qint64 done, qint64 total)
    {
        if (!m_terminal)
            return;
        // A negative total means an unknown one, and such a table never counts as finished; 0 of 0
        // does.
        const bool finished = total >= 0 && done >= total;
        // A redraw of the same table within 200 ms is dropped, but a new table or a finished one
        // gets through, so the final count is not lost.
        if (!finished && table == m_table && m_clock.elapsed() < 200)
            return;
        m_clock.restart();
        m_table = table;
        // A total of 0 takes the form without percentage, which would divide by zero. The division
        // rounds down: 2 of 3 gives 200 / 3 = 66%.
        QString line = total > 0 ? QStringLiteral("%1: %2 di %3 righe (%4%)")
                                       .arg(table)
                                       .arg(done)
                                       .arg(total)
                                       .arg(done * 100 / total)
                                 : QStringLiteral("%1: %2 righe").arg(table).arg(done);
        // The text is padded to 70 columns to wipe what a longer line left behind.
        std::fprintf(stderr, "\r%-70s", qUtf8Printable(line));
        if (finished)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    QElapsedTimer m_clock;
    QString m_table;
};

} // namespace

int importMdb(const QStringList &arguments)
{
    QStringList files;
    bool replace = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--replace"))
            replace = true;
        else if (argument.startsWith(QLatin1String("--")))
            files << QString(); // an unknown option: the usage below
        else
            files << argument;
    }
    // The null entry left by an unknown option is caught here, wherever it stood among the
    // arguments.
    if (files.isEmpty() || files.size() > 2 || files.contains(QString())) {
        printError(QStringLiteral("Uso: zampalog --import-mdb FILE.mdb [DATABASE] [--replace]"));
        return 2;
    }
    const QString mdb = files.at(0);
    const QString target = files.size() > 1 ? files.at(1) : QString::fromLatin1(DatabaseFileName);

    QString error;
    const std::unique_ptr<AccessReader> reader = AccessReader::open(mdb, &error);
    if (!reader) {
        printError(QStringLiteral("Importazione non eseguita: %1").arg(error));
        return 1;
    }
    print(
        QStringLiteral("Importazione di %1 (Access %2) in %3").arg(mdb, reader->version(), target));

    Progress progress;
    AccessImport::Options options;
    options.replace = replace;
    // The callback holds `progress` by reference, so that object must outlive the run.
    options.progress = [&progress](const QString &table, qint64 done, qint64 total) {
        progress.show(table, done, total);
    };
    const AccessImport::Result result = AccessImport::run(*reader, target, options);
    if (!result.ok) {
        printError(QStringLiteral("Importazione non eseguita: %1").arg(result.error));
        printError(QStringLiteral("Nessun database è stato scritto."));
        return 1;
    }
    for (const QString &line : AccessImport::summaryLines(result))
        print(line);
    if (!result.backup.isEmpty())
        print(QStringLiteral("Copia verificata del database precedente: %1").arg(result.backup));
    print(QStringLiteral("Importazione completata: %1").arg(target));
    // An import that is ok but has no report path prints its error and still ends with 1, after
    // the completion message.
    if (!result.reportPath.isEmpty()) {
        print(QStringLiteral("Resoconto: %1").arg(result.reportPath));
        return 0;
    }
    printError(result.error);
    return 1;
}

} // namespace CommandLine
