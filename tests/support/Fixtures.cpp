#include "support/Fixtures.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "shell/Screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextEdit>

MessageLog::MessageLog()
{
    Messages::setSink([this](const Message &message) { m_messages.append(message); });
}

MessageLog::~MessageLog()
{
    Messages::setSink({});
}

QList<Message> MessageLog::take()
{
    QList<Message> taken;
    taken.swap(m_messages);
    return taken;
}

QString summary(const Message &message)
{
    static const char *kinds[] = {"Error", "Confirmation", "Notice", "Beep"};
    if (message.kind == Message::Beep)
        return QStringLiteral("Beep");
    return QStringLiteral("%1:%2:%3")
        .arg(QString::fromLatin1(kinds[message.kind]), message.title, message.text);
}

QStringList MessageLog::takeSummary()
{
    QStringList lines;
    for (const Message &message : take())
        lines << summary(message);
    return lines;
}

WorkFolder::WorkFolder() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

WorkFolder::~WorkFolder()
{
    Ui::closeAll();
    QDir::setCurrent(m_previous);
}

FixedDay::FixedDay(const QDate &day)
{
    Clock::setToday(day);
}

FixedDay::~FixedDay()
{
    Clock::setToday(QDate());
}

namespace TestDb {

namespace {

template <typename Use> void withQuery(const QString &sql, const QVariantList &values, Use use)
{
    const Connection connection;
    QSqlQuery query(connection.database());
    if (!query.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    use(query);
}

} // namespace

QList<QVariantMap> rows(const QString &sql, const QVariantList &values)
{
    QList<QVariantMap> result;
    withQuery(sql, values, [&result](QSqlQuery &query) {
        while (query.next()) {
            QVariantMap row;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), record.value(i));
            result.append(row);
        }
    });
    return result;
}

QVariant scalar(const QString &sql, const QVariantList &values)
{
    QVariant value;
    withQuery(sql, values, [&value](QSqlQuery &query) {
        if (query.next())
            value = query.value(0);
    });
    return value;
}

void exec(const QString &sql, const QVariantList &values)
{
    withQuery(sql, values, [](QSqlQuery &) {});
}

} // namespace TestDb

namespace Ui {

QWidget *open(const QString &screen)
{
    QWidget *widget = Screens::open(screen);
    if (!widget)
        qFatal("unknown screen %s", qPrintable(screen));
    return widget;
}

namespace {

QWidget *child(QWidget *screen, const QString &control)
{
    auto *found = screen->findChild<QWidget *>(control);
    if (!found)
        qFatal("no control %s on %s", qPrintable(control), qPrintable(screen->objectName()));
    return found;
}

} // namespace

void setText(QWidget *screen, const QString &control, const QString &text)
{
    QWidget *widget = child(screen, control);
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentText(text);
    else
        qFatal("%s is not a text box", qPrintable(control));
}

QString text(QWidget *screen, const QString &control)
{
    QWidget *widget = child(screen, control);
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return rich->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    qFatal("%s has no text", qPrintable(control));
}

void click(QWidget *screen, const QString &control)
{
    auto *button = qobject_cast<QAbstractButton *>(child(screen, control));
    if (!button)
        qFatal("%s is not a button", qPrintable(control));
    button->click();
}

void choose(QWidget *screen, const QString &control, const QString &entry)
{
    auto *combo = qobject_cast<QComboBox *>(child(screen, control));
    if (!combo)
        qFatal("%s is not a list", qPrintable(control));
    const int index = combo->findText(entry);
    if (index < 0)
        qFatal("%s has no entry %s", qPrintable(control), qPrintable(entry));
    combo->setCurrentIndex(index);
}

void closeAll()
{
    QApplication::closeAllWindows();
    // Screens delete themselves on close; let that happen before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace Ui
