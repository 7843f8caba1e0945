/*
 * Collects a command's status and output, either by running it inside this process with
 * descriptors 1 and 2 turned to temporary files, or by waiting on a separate process and reading
 * its channels.
 */
#include "support/CommandCapture.h"

#include "cli/CommandLine.h"

#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

CommandRun runCommand(const QStringList &arguments)
{
    CommandRun result;
    QTemporaryFile out;
    QTemporaryFile err;
    if (!out.open() || !err.open())
        return result;
    // Text still in C's buffers must go out before the descriptors change, or it would land in the
    // capture.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    dup2(out.handle(), STDOUT_FILENO);
    dup2(err.handle(), STDERR_FILENO);
    result.status = CommandLine::run(QStringList{"zampalog"} + arguments).value_or(-1);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    // The duplicated descriptors share their offset with these files, so writing left both at the
    // end.
    out.seek(0);
    err.seek(0);
    result.output = QString::fromUtf8(out.readAll());
    result.errors = QString::fromUtf8(err.readAll());
    return result;
}

CommandRun finishedRun(QProcess &job)
{
    CommandRun run;
    if (!job.waitForFinished(120000)) {
        job.kill();
        job.waitForFinished();
        return run;
    }
    run.status = job.exitStatus() == QProcess::NormalExit ? job.exitCode() : -2;
    run.output = QString::fromUtf8(job.readAllStandardOutput());
    run.errors = QString::fromUtf8(job.readAllStandardError());
    return run;
}
