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
};

// Every message box and beep of the program goes through here, so that tests can record them.
namespace Messages {
void setSink(std::function<void(const Message &)> sink);

// Critical icon, title "ERRORE".
void error(const QString &text);
// No icon, title "CONFERMA".
void confirmation(const QString &text);
// No icon, the program's title unless another is given.
void notice(const QString &text, const QString &title = QStringLiteral("Zampalog"));
void beep();

// A failed database operation: "ERRORE" with the database's own message.
void databaseError(const QSqlError &error);
} // namespace Messages
