#include "core/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>

namespace Modules {

// Beside the program (a build, and the tests), else where the package installs it, else where
// the build made it (a program of the build kept in a folder of its own).
void *function(const QString &module, const char *name, QString *problem)
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList places{
        program.filePath(module),
        QDir::cleanPath(program.filePath(QStringLiteral(ZAMPALOG_INSTALLED_MODULES)) +
                        QLatin1Char('/') + module),
        QDir(QStringLiteral(ZAMPALOG_BUILT_MODULES)).filePath(module)};
    QStringList failures;
    for (const QString &place : places) {
        if (!QFile::exists(place))
            continue;
        // Never unloaded: QLibrary leaves the module loaded when it goes.
        QLibrary library(place);
        if (void *found = reinterpret_cast<void *>(library.resolve(name)))
            return found;
        failures << library.errorString();
    }
    *problem = failures.isEmpty()
                   ? QStringLiteral("manca il modulo %1").arg(places.join(QLatin1String(", ")))
                   : QStringLiteral("il modulo %1 non si carica (%2)")
                         .arg(module, failures.join(QLatin1String("; ")));
    return nullptr;
}

} // namespace Modules
