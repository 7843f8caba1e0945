/*
 * Opens the desk's settings file and manages who can read it. A path given to useFile() counts for
 * later open() calls; a QSettings already open keeps its own file.
 */
#include "core/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace Settings {

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

} // namespace

void useFile(const QString &path)
{
    overridePath() = path;
}

std::unique_ptr<QSettings> open()
{
    if (!overridePath().isEmpty())
        return std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Zampalog"), QStringLiteral("Zampalog"));
}

bool saveOwnerOnly(QSettings &settings)
{
    // The pending changes must be on disk first: status() then tells whether the write worked, and
    // setPermissions() has a file to act on.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    return QFile::setPermissions(settings.fileName(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool othersCanRead(const QSettings &settings)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    // One bit is enough: mode 0640 gives true, 0600 gives false.
    return (QFileInfo(settings.fileName()).permissions() & others) != 0;
}

} // namespace Settings
