// A program of another project, linked with zampalog_lib and nothing set up: it opens a screen
// by name and leaves.

#include "shell/Screens.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const QApplication app(argc, argv);
    QWidget *screen = Screens::open(QStringLiteral("Preventivo"));
    if (!screen || screen != Screens::find(QStringLiteral("Preventivo")))
        return 1;
    screen->close();
    return Screens::open(QStringLiteral("Nessuna")) ? 1 : 0;
}
