#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The commands for the person who looks after the computer: `zampalog --backup`, `--version`...
// Each prints in Italian and ends with 0 on success, another status otherwise.
namespace CommandLine {

struct Command
{
    QString option;      // "--backup"
    QString arguments;   // "[CARTELLA]", as --help shows it
    QString description; // one line of --help
    std::function<int(const QStringList &arguments)> run;
};

// The status of a command that prepares the start of the interface (--cartella-utente): the
// interface then starts instead of the program ending.
inline constexpr int StartInterface = -1;

// Runs the command that the program's arguments name. Without one (plain `zampalog`) the
// interface starts and nothing is returned.
std::optional<int> run(const QStringList &arguments);

// What a command prints: a line on standard output, or an error line on standard error.
void print(const QString &line);
void printError(const QString &line);

// A folder a command made for what it writes goes again when the command failed before writing
// anything in it (existed: whether it was there before): a failure leaves the disk as it was.
void removeFolderLeftEmpty(const QString &folder, bool existed);

// The status of a command given the wrong arguments, after saying which are expected.
int usageError(const Command &command);

} // namespace CommandLine
