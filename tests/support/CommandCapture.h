#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// What a command of the command line, or a program run, printed on standard output and standard
// error, and its status (-1 when it did not run).
struct CommandRun
{
    int status = -1;
    QString output;
    QString errors;
};

// Runs the command line with these arguments (after the program's name), catching what it
// writes on file descriptors 1 and 2 in temporary files.
CommandRun runCommand(const QStringList &arguments);

// Waits up to two minutes for a started program and takes its status and what it printed; the
// status is -1 when it did not finish (it is killed then) and -2 when it crashed.
CommandRun finishedRun(QProcess &job);
