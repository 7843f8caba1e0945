#include "ui/Screen.h"

Screen::Screen(const QString &name, const QString &title) : QWidget(nullptr)
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
}
