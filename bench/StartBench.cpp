// The program's start up to its login window painted, next to a bare Qt dialog of the same Qt
// (bench_start_dialog: stock Qt, a name and a password, OK and Annulla): each is started as a
// process of its own, in turn, ten pairs after one pair not counted; each child stamps the
// moment its window's first paint is done and leaves. Each line gives the medians and the
// median of the pairs' ratios:
//
//     login window painted: 101.2 ms (bare dialog 95.3 ms, 1.06x)
//
// The second line takes an empty dialog as its anchor: it draws no text, so it never loads the
// fonts (about 15 ms here), which any window with a word in it does.
//
//   bench_start                 every measure (QT_QPA_PLATFORM as set, offscreen otherwise)
//   bench_start --login         (internal) the program's start, up to the login painted

#include "shell/Credentials.h"
#include "shell/Start.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int Pairs = 10;

qint64 now()
{
    timespec time = {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<qint64>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The program's own start (main.cpp), the window's first paint stamped on standard output.
int login(int argc, char *argv[])
{
    const QApplication app(argc, argv);
    Start::prepare();
    frmLogin window;
    Start::afterPainted(&window, Start::rest);
    // Stamped before what waits for the window runs, as the desk sees it: the watcher added
    // last is the first to see the paint.
    Start::afterPainted(&window, [] {
        std::printf("painted %lld\n", static_cast<long long>(now()));
        std::fflush(stdout);
        std::_Exit(0);
    });
    window.exec();
    return 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds from the start of the process to its window painted; -1 when it did not say.
double timed(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = now();
    child.start(program, arguments);
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return -1;
    const QByteArray said = child.readAllStandardOutput().trimmed();
    if (!said.startsWith("painted "))
        return -1;
    return static_cast<double>(said.mid(8).toLongLong() - started) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], "--login") == 0)
        return login(argc, argv);

    const QCoreApplication app(argc, argv);
    // A desk that has chosen its credentials, in a settings folder and a working folder of the
    // benchmark's own.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Zampalog"));
    QCoreApplication::setApplicationName(QStringLiteral("Zampalog"));
    // The credentials are kept in the database, which is the working folder's.
    QDir::setCurrent(home.path());
    if (!Credentials::set(QStringLiteral("medico"), QStringLiteral("prova"))) {
        std::fprintf(stderr, "the credentials were not written\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString dialog =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_start_dialog"));
    int status = 0;
    const auto measure = [&](const char *name, const char *anchor, const QStringList &anchorArgs) {
        std::vector<double> logins;
        std::vector<double> dialogs;
        std::vector<double> ratios;
        for (int pair = 0; pair <= Pairs; ++pair) {
            // In turn: each goes first in half of the pairs.
            double first = 0;
            double second = 0;
            if (pair % 2) {
                first = timed(self, {QStringLiteral("--login")});
                second = timed(dialog, anchorArgs);
            } else {
                second = timed(dialog, anchorArgs);
                first = timed(self, {QStringLiteral("--login")});
            }
            if (first < 0 || second < 0) {
                std::printf("%s: failed\n", name);
                status = 1;
                return;
            }
            if (pair == 0)
                continue;
            logins.push_back(first);
            dialogs.push_back(second);
            ratios.push_back(first / second);
        }
        std::printf("%s: %.1f ms (%s %.1f ms, %.2fx)\n", name, median(logins), anchor,
                    median(dialogs), median(ratios));
        std::fflush(stdout);
    };
    measure("login window painted", "bare dialog", {});
    // A window with no text needs no fonts: the floor of any window.
    measure("login window painted, against an empty dialog", "empty dialog",
            {QStringLiteral("--empty")});
    return status;
}
