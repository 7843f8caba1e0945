#include "shell/Screens.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QApplication::setOrganizationName(QStringLiteral("Zampalog"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    frmLogin login;
    login.exec();
    if (!login.loginSucceeded())
        return 0;
    Screens::open(QStringLiteral("Inizio"));
    return QApplication::exec();
}
