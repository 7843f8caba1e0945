#pragma once

#include "support/Fixtures.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// Shows the screen as the active window, so that the focus can be checked; false when it
// does not show.
[[nodiscard]] inline bool activate(QWidget *screen)
{
    if (!QTest::qWaitForWindowExposed(screen))
        return false;
    screen->activateWindow();
    return true;
}

inline QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
