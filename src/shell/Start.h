#pragma once

#include <functional>

class QWidget;

// The program's start up to its login window. The window comes first: what the login does not
// need waits until the window is painted, so that the desk sees it as soon as a bare dialog.
namespace Start {

// What the login window needs: the application's names, the Italian locale and the boxes of
// the database's failures (the version is the program's to set).
void prepare();

// Runs `rest` once, right after the window's first paint has reached the screen.
void afterPainted(QWidget *window, std::function<void()> rest);

// What waits for the login window: the program's icon, Qt's own Italian texts (its boxes'
// buttons, the text boxes' menu) and the database, which takes over the settings file's login
// when it holds none. Done once, however often it is called.
void rest();

} // namespace Start
