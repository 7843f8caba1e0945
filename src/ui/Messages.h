#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QSqlError;

struct Message
{
    enum Kind { Error, Confirmation, Notice, Beep } kind;
    QString title;
    QString text;
    QMessageBox::Icon icon;
    // Set for a question only: the answer, true for "Sì". It holds the default answer when the
    // question arrives; a sink (a test) may change it.
    bool *answer = nullptr;
};

// Every message box and beep of the program goes through here, so that tests can record them.
namespace Messages {
void setSink(std::function<void(const Message &)> sink);

// Critical icon, title "ERRORE".
void error(const QString &text);
// No icon, title "CONFERMA".
void confirmation(const QString &text);
// A question with "Sì" and "No", title "CONFERMA", question icon, "No" by default: true when
// the user says "Sì". A sink receives it as a confirmation whose answer it may give.
bool ask(const QString &text);
// No icon, the program's title unless another is given.
void notice(const QString &text, const QString &title = QStringLiteral("Zampalog"));
void beep();
// How many errors, and questions answered "No", the program has shown so far: an action that
// shows none went through.
int setbacks();

// A failed database operation: "ERRORE" with the database's own message.
void databaseError(const QSqlError &error);
// From now on every failure the core reports (Failures) is a databaseError box rather than a
// line on standard error. Called where the interface starts: the program before its login
// window, the registry of screens when it opens one, and setSink.
void showDatabaseFailures();

// Widens a box so that the window manager shows its whole title beside the title bar's
// buttons; every box of the program goes through it.
void fitTitle(QMessageBox &box);
// The width a window needs for the window manager to show its whole title beside the title
// bar's icon and buttons.
int titleWidth(const QWidget &window);
} // namespace Messages
