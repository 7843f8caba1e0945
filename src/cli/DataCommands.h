#pragma once

#include <QStringList>

// The commands that keep the clinic's data safe: a verified copy now, a restore, an export.
namespace DataCommands {
int backup(const QStringList &arguments);
int restore(const QStringList &arguments);
int exportCsv(const QStringList &arguments);
} // namespace DataCommands
