#pragma once

#include <QString>

// The program's own modules: parts built apart, with a Qt library the start does not need (Qt
// Network, Qt Print Support), and loaded at their first use. Each lives beside every executable
// of the build; installed, in lib/zampalog/modules/.
namespace Modules {

// The function of that name in the module of that file name, loaded once for the program's
// life; null when the module is missing or does not load, with `problem` saying why.
void *function(const QString &module, const char *name, QString *problem);

} // namespace Modules
