/*
 * Finds a Qt plugin file in a fixed list of folders, checks its embedded metadata and then loads
 * it. The folders are tried in order, and a file that fails a check only adds a reason, so a good
 * copy in the second folder is still used. The first instance obtained ends the search.
 */
#include "core/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QPluginLoader>
#include <QStringList>

namespace Modules {

QStringList folders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.path(),
            QDir::cleanPath(program.filePath(QStringLiteral(ZAMPALOG_INSTALLED_MODULES)))};
}

QObject *plugin(const QString &file, const char *interfaceId, QString *problem)
{
    // Every place looked at, for the message when no file was there; once a file was found but
    // refused, the message gives the failures instead.
    QStringList tried;
    QStringList failures;
    for (const QString &folder : folders()) {
        const QString place = QDir(folder).filePath(file);
        tried << QDir::toNativeSeparators(place);
        if (!QFile::exists(place))
            continue;
        // Never unloaded: the loader leaves the plugin loaded when it goes.
        QPluginLoader loader(place);
        // Read from the file without loading it.
        const QJsonObject about = loader.metaData();
        if (about.isEmpty()) {
            failures << QStringLiteral("%1 non è un modulo del programma")
                            .arg(QDir::toNativeSeparators(place));
            continue;
        }
        // The id is compared before instance(), so a plugin of another interface is refused
        // without loading its code.
        if (about.value(QLatin1String("IID")).toString() != QLatin1String(interfaceId)) {
            failures << QStringLiteral("%1 è di un'altra versione del programma")
                            .arg(QDir::toNativeSeparators(place));
            continue;
        }
        if (QObject *instance = loader.instance())
            return instance;
        // Qt's reason is English: the file is named, in Italian, instead.
        failures << QStringLiteral("%1 non si apre: mancano le librerie che richiede o il file "
                                   "è danneggiato")
                        .arg(QDir::toNativeSeparators(place));
    }
    *problem = failures.isEmpty()
                   ? QStringLiteral("manca il modulo %1").arg(tried.join(QLatin1String(", ")))
                   : QStringLiteral("il modulo %1 non si carica (%2)")
                         .arg(file, failures.join(QLatin1String("; ")));
    // `problem` is written only on this path: it must point to a string, and it says something
    // only after a null result.
    return nullptr;
}

} // namespace Modules
