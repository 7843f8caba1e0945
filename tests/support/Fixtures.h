#pragma once

#include "ui/Messages.h"

#include <QDate>
#include <QList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

// Records every message box and beep instead of showing it, for as long as it lives.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    const QList<Message> &all() const { return m_messages; }
    QList<Message> take();
    // "Error:ERRORE:Inserire il Cognome", "Beep", ... in order; then forgets them.
    QStringList takeSummary();
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
};

QString summary(const Message &message);

// A fresh, empty working folder (and so a fresh database) for as long as it lives.
class WorkFolder
{
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Today is the given day for as long as it lives.
class FixedDay
{
public:
    explicit FixedDay(const QDate &day);
    ~FixedDay();
    FixedDay(const FixedDay &) = delete;
    FixedDay &operator=(const FixedDay &) = delete;
};

// Reading and writing the database the way a test checks it, apart from any screen.
namespace TestDb {
// Every row of the statement, each as column name -> value.
QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {});
QVariant scalar(const QString &sql, const QVariantList &values = {});
void exec(const QString &sql, const QVariantList &values = {});
} // namespace TestDb

// Driving a screen as a user would.
namespace Ui {
QWidget *open(const QString &screen);
void setText(QWidget *screen, const QString &control, const QString &text);
QString text(QWidget *screen, const QString &control);
void click(QWidget *screen, const QString &control);
void choose(QWidget *screen, const QString &control, const QString &entry);
// Closes every window the test left open.
void closeAll();
} // namespace Ui
