#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// One test function run again in a program of its own (this test executable), where what must be
// fixed before a QApplication exists (the platform, the desktop's size, the scale) is set.
namespace Probe {

// The environment of a program whose desktop is drawn at `scale` ("1.5": 150%), the scale of
// the screens themselves left to Qt's default.
QProcessEnvironment scaled(const QString &scale);

// An offscreen desktop of the given size in pixels at `scale`, for as long as it lives.
class OffscreenDesktop
{
public:
    OffscreenDesktop(int width, int height, const QString &scale);
    // Empty when the desktop's configuration could be written.
    QString problem() const { return m_problem; }
    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_folder;
    QString m_problem;
    QProcessEnvironment m_environment;
};

struct Run
{
    bool passed = false; // ended normally with status 0
    QString output;      // what it printed, or why it could not run
};

// Runs `function` of `testClass` in this test executable with `environment`, waiting up to
// `waitMilliseconds`.
Run again(const QString &testClass, const QString &function, const QProcessEnvironment &environment,
          int waitMilliseconds);

} // namespace Probe
