#pragma once

#include <QString>

class QObject;

// The program's own plugins: parts built apart with a library that neither the core nor the
// start needs (Qt Network), loaded at their first use. A plugin is looked for beside the
// program (the build copies each one beside every executable) and where the package installs
// it, lib/zampalog/modules/ from the program's folder; nowhere else.
namespace Modules {

// The instance of the plugin in that file, of that interface id (its version included), loaded
// once for the program's life; null when it is missing, of another id or does not load, with
// `problem` saying why in Italian.
QObject *plugin(const QString &file, const char *interfaceId, QString *problem);

// Where plugins are looked for, first to last.
QStringList folders();

} // namespace Modules
