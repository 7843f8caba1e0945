#pragma once

#include <QMainWindow>

// The main window: the menu bar that opens every screen, and the program's panel.
class Inizio : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Inizio)

public:
    explicit Inizio(QWidget *parent = nullptr);

private:
    void buildMenus();
    void buildPanel();
};
