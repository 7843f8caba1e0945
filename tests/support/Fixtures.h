#pragma once

#include <optional>

#include "ui/Messages.h"

#include <QDate>
#include <QList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

namespace TestSupport {
// Fails the running test at once with the text; between tests, the whole run fails.
void fail(const QString &text);
// From now on, until a MessageLog records them, every box and beep fails the running test at
// once with its kind, title and text; the box is not shown and the test goes on.
void failOnUnexpectedMessages();
bool failedOutsideTests();
} // namespace TestSupport

// Records every message box and beep instead of showing it, for as long as it lives; the
// messages that a test leaves in the log unchecked (not taken or cleared) fail the test when
// the log goes. Logs nest: the outer one records again when the inner one goes.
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
    // The answers of the next questions (Messages::ask), in order; a question that finds no
    // answer left takes its default, "No".
    void answer(bool yes) { m_answers.append(yes); }
    // The answer of every question beyond those queued with answer(); none: the default, "No".
    void answerEvery(std::optional<bool> yes) { m_standing = yes; }
    // The log that records the messages now, if any.
    static MessageLog *innermost();
    // Forgets the messages so far, which the test does not check.
    void clear() { m_messages.clear(); }

private:
    void record();

    QList<Message> m_messages;
    QList<bool> m_answers;
    std::optional<bool> m_standing;
    MessageLog *m_outer;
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
    // With ZAMPALOG_TEST_SERVER set (scripts/with-test-server), the folder's database is a new
    // database on that server, chosen through ZAMPALOG_DATABASE and dropped at the end.
    QString m_database;
    QByteArray m_previousAddress;
    bool m_hadAddress = false;
};

// Today is the given day for as long as it lives; then the day before it again (one fixed by an
// outer FixedDay, or the clock).
class FixedDay
{
public:
    explicit FixedDay(const QDate &day);
    ~FixedDay();
    FixedDay(const FixedDay &) = delete;
    FixedDay &operator=(const FixedDay &) = delete;

private:
    QDate m_previous; // the day set before this one, given back at the end (none: the clock)
};

// Reading and writing the database the way a test checks it, apart from any screen.
namespace TestDb {
// Every row of the statement, each as column name -> value.
QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {});
QVariant scalar(const QString &sql, const QVariantList &values = {});
void exec(const QString &sql, const QVariantList &values = {});
// True when the tests run on a PostgreSQL server (scripts/with-test-server) instead of the
// SQLite file; cases about the file itself skip there.
bool onServer();
// Makes every INSERT into the table fail with the message, before or after the row is written,
// in the engine's own trigger form; allowInserts() takes the refusal away.
enum When { Before, After };
void refuseInserts(const QString &table, const QString &message, When when = Before);
void allowInserts(const QString &table);
} // namespace TestDb

// The rows that tests start from, written straight into the database as the entry screens
// leave them. Every test stores its clients, patients and invoices through these.
namespace Fixtures {
// A client (the surname already in its storage form) with any other columns; returns its code.
qint64 client(const QString &storedSurname, const QString &firstName,
              const QVariantMap &other = {});
// A patient of the owner with that code, with its usual details; returns the patient's code.
qint64 patient(const QString &name, qint64 owner, const QString &species = QStringLiteral("Cane"),
               const QString &breed = QString());

struct Invoice
{
    int year = 2026;
    qint64 number = 1;
    double total = 122;
    QString date = QStringLiteral("07/04/26");
    QString state = QStringLiteral("Attiva");
    QString client = QStringLiteral("1");
};
// A private person's invoice: the whole amount is the visit fee, with its three parts.
void invoice(const Invoice &row);
// Invoices 1 to `count` of 2026, all of that date and total, in one statement; every
// `cancelledEvery`-th one cancelled (0: none).
void invoices(int count, double total, const QString &date, int cancelledEvery = 0);
QString invoiceState(int year, qint64 number);
} // namespace Fixtures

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
