/*
 * Builds the environment for a child copy of the running test executable, then runs one test
 * function in it and gathers its result. OffscreenDesktop starts from scaled() and adds the
 * platform, so its environment() can go straight to again().
 */
#include "support/Probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace Probe {

QProcessEnvironment scaled(const QString &scale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    // An inherited value of these two would act beside QT_SCALE_FACTOR and change the resulting
    // size.
    environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    environment.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
    return environment;
}

OffscreenDesktop::OffscreenDesktop(int width, int height, const QString &scale)
    : m_environment(scaled(scale))
{
    // The child reads this file by path, so the OffscreenDesktop must outlive the run: its
    // temporary folder goes with it.
    QFile config(m_folder.filePath(QStringLiteral("screen.json")));
    if (!m_folder.isValid() || !config.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("no configuration file for the offscreen desktop");
        return;
    }
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"Schermo\", \"x\": 0, \"y\": 0, "
                                "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    config.close();
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                         QStringLiteral("offscreen:configfile=") + config.fileName());
}

Run again(const QString &testClass, const QString &function, const QProcessEnvironment &environment,
          int waitMilliseconds)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(),
                {testClass, function, QStringLiteral("-o"), QStringLiteral("-,txt")});
    // Also false when the program never started, not only after the time limit.
    if (!probe.waitForFinished(waitMilliseconds)) {
        probe.kill();
        probe.waitForFinished();
        return {false, QStringLiteral("the probe did not finish")};
    }
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // The exit code means something only after a normal exit, so a crash counts as not passed.
    return {probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, output};
}

} // namespace Probe
