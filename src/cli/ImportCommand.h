#pragma once

#include <QStringList>

namespace CommandLine {
// zampalog --import-mdb FILE.mdb [DATABASE] [--replace]
int importMdb(const QStringList &arguments);
} // namespace CommandLine
