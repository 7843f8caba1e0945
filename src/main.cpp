#include "cli/CommandLine.h"
#include "shell/BackupSchedule.h"
#include "shell/IdleLock.h"
#include "shell/Screens.h"
#include "shell/Start.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);

    // A command from the command line needs no display.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--"))) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Zampalog"));
            QCoreApplication::setOrganizationName(QStringLiteral("Zampalog"));
            QCoreApplication::setApplicationVersion(QStringLiteral(ZAMPALOG_VERSION));
            if (const std::optional<int> status = CommandLine::run(arguments))
                return *status;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZAMPALOG_VERSION));
    Start::prepare();

    frmLogin login;
    Start::afterPainted(&login, Start::rest);
    login.exec();
    // Had the window never been painted, what waited for it is done now (it is done once).
    Start::rest();
    if (!login.loginSucceeded())
        return 0;
    // Once the clinic has a second person, an idle program locks itself.
    IdleLock idleLock;
    idleLock.start();
    Screens::open(QStringLiteral("Inizio"));
    // The day's copy never delays the main window.
    BackupSchedule backups;
    QTimer::singleShot(0, &app, [&backups] { backups.start(); });
    const int status = QApplication::exec();
    backups.atExit();
    return status;
}
