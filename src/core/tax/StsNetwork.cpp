#include "core/tax/StsNetwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

const QString ModuleName = QStringLiteral("libzampalog_network.so");

using PostFunction = decltype(&zampalogNetworkPost);

// The module beside the program (a build, and the tests), else where the package installs it,
// else where the build made it (a program of the build kept in a folder of its own).
PostFunction loadedModule(QString *problem)
{
    static PostFunction function = nullptr;
    if (function)
        return function;
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList places{
        program.filePath(ModuleName),
        QDir::cleanPath(program.filePath(QStringLiteral(ZAMPALOG_INSTALLED_MODULES)) +
                        QLatin1Char('/') + ModuleName),
        QDir(QStringLiteral(ZAMPALOG_BUILT_MODULES)).filePath(ModuleName)};
    QStringList failures;
    for (const QString &place : places) {
        if (!QFile::exists(place))
            continue;
        QLibrary module(place);
        function = reinterpret_cast<PostFunction>(module.resolve("zampalogNetworkPost"));
        if (function)
            return function;
        failures << module.errorString();
    }
    *problem =
        failures.isEmpty()
            ? QStringLiteral("manca il modulo di rete %1").arg(places.join(QLatin1String(", ")))
            : QStringLiteral("il modulo di rete non si carica (%1)")
                  .arg(failures.join(QLatin1String("; ")));
    return nullptr;
}

} // namespace

namespace StsNetwork {

Reply post(const Request &request)
{
    Reply reply;
    const PostFunction function = loadedModule(&reply.problem);
    if (!function) {
        reply.failed = true;
        return reply;
    }
    function(request, reply);
    return reply;
}

} // namespace StsNetwork
