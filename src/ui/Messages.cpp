#include "ui/Messages.h"

#include "core/db/Failures.h"
#include "ui/MessageOffer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSqlError>
#include <QUrl>

namespace {

std::function<void(const Message &)> &sink()
{
    static std::function<void(const Message &)> current;
    return current;
}

void deliver(const Message &message)
{
    if (sink()) {
        sink()(message);
        return;
    }
    if (message.kind == Message::Beep) {
        QApplication::beep();
        return;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

// A failed database operation anywhere in the core reaches the user as an "ERRORE" box.
const bool failuresShown = [] {
    Failures::setHandler(&Messages::databaseError);
    return true;
}();

} // namespace

namespace Messages {

void setSink(std::function<void(const Message &)> newSink)
{
    sink() = std::move(newSink);
}

void error(const QString &text)
{
    deliver({Message::Error, QStringLiteral("ERRORE"), text, QMessageBox::Critical});
}

void confirmation(const QString &text)
{
    deliver({Message::Confirmation, QStringLiteral("CONFERMA"), text, QMessageBox::NoIcon});
}

bool ask(const QString &text)
{
    bool yes = false;
    const Message message{Message::Confirmation, QStringLiteral("CONFERMA"), text,
                          QMessageBox::Question, &yes};
    if (sink()) {
        sink()(message);
        return yes;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void notice(const QString &text, const QString &title)
{
    deliver({Message::Notice, title, text, QMessageBox::NoIcon});
}

void offer(const QString &text, std::function<void()> accepted)
{
    const Message message{Message::Notice, QStringLiteral("Zampalog"), text, QMessageBox::NoIcon};
    if (sink()) {
        sink()(message);
        return;
    }
    auto *box = new QMessageBox(message.icon, message.title, message.text,
                                QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Yes);
    QObject::connect(box, &QMessageBox::finished, box, [box, accepted = std::move(accepted)] {
        if (box->clickedButton() == box->button(QMessageBox::Yes) && accepted)
            accepted();
    });
    box->open();
}

bool openFile(const QString &path)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    error(QStringLiteral("Impossibile aprire il file \"%1\": nessun programma installato per "
                         "aprire questo tipo di file. Il file è stato salvato e si può aprire "
                         "a mano.")
              .arg(QDir::toNativeSeparators(path)));
    return false;
}

void beep()
{
    deliver({Message::Beep, QString(), QString(), QMessageBox::NoIcon});
}

void databaseError(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (text.isEmpty())
        text = QStringLiteral("Errore sconosciuto del database");
    Messages::error(text);
}

} // namespace Messages
