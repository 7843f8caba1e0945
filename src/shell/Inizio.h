#pragma once

#include <QMainWindow>

// The main window: the menu bar that opens every screen, and the program's panel.
class Inizio : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Inizio)

public:
    explicit Inizio(QWidget *parent = nullptr);

protected:
    // Closing the main window closes every screen, asking once when one holds unsaved data.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildPanel();
    void fitToScreen();
    // The drugs' notices of the day, once the window shows.
    void showDailyNotices();
};
