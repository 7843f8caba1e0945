#include "ui/Messages.h"

#include "core/db/Failures.h"
#include "ui/MessageOffer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

std::function<void(const Message &)> &sink()
{
    static std::function<void(const Message &)> current;
    return current;
}

int shownSetbacks = 0;

void deliver(const Message &message)
{
    if (message.kind == Message::Error)
        ++shownSetbacks;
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
    Messages::fitTitle(box);
    box.exec();
}

// The database failure last shown, until the action that met it is over.
struct ShownFailure
{
    QString text;
    bool clearing = false;
    int loopLevel = 0;
};

ShownFailure &shownFailure()
{
    static ShownFailure shown;
    return shown;
}

void clearShownFailure()
{
    ShownFailure &shown = shownFailure();
    // Still inside a message box's loop: the action is not over.
    if (QThread::currentThread()->loopLevel() > shown.loopLevel) {
        QTimer::singleShot(100, qApp, &clearShownFailure);
        return;
    }
    shown.text.clear();
    shown.clearing = false;
}

} // namespace

namespace Messages {

void showDatabaseFailures()
{
    Failures::setHandler(&Messages::databaseError);
}

void setSink(std::function<void(const Message &)> newSink)
{
    // A program that watches the boxes is an interface, tests included.
    showDatabaseFailures();
    sink() = std::move(newSink);
    // Whoever watches the messages now sees every failure afresh.
    shownFailure().text.clear();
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
        shownSetbacks += yes ? 0 : 1;
        return yes;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fitTitle(box);
    box.exec();
    yes = box.clickedButton() == box.button(QMessageBox::Yes);
    shownSetbacks += yes ? 0 : 1;
    return yes;
}

void notice(const QString &text, const QString &title)
{
    deliver({Message::Notice, title, text, QMessageBox::NoIcon});
}

void offer(const QString &text, std::function<void()> accepted)
{
    offer(text, std::move(accepted), {});
}

void offer(const QString &text, std::function<void()> accepted, std::function<void()> then)
{
    const Message message{Message::Notice, QStringLiteral("Zampalog"), text, QMessageBox::NoIcon};
    if (sink()) {
        sink()(message);
        if (then)
            then();
        return;
    }
    auto *box = new QMessageBox(message.icon, message.title, message.text,
                                QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Yes);
    fitTitle(*box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, accepted = std::move(accepted), then = std::move(then)] {
                         if (box->clickedButton() == box->button(QMessageBox::Yes) && accepted)
                             accepted();
                         if (then)
                             then();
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

int setbacks()
{
    return shownSetbacks;
}

int titleWidth(const QWidget &window)
{
    // The title bar's font is the window manager's: the bold form of the program's font stands
    // for it, and room is left for the window's icon and its three buttons.
    QFont font = window.font();
    font.setBold(true);
    const int buttons = 8 * QFontMetrics(font).height();
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + buttons;
}

void fitTitle(QMessageBox &box)
{
    const int width = titleWidth(box);
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void databaseError(const QSqlError &error)
{
    // A failure met off the interface's thread (a sending at work) is shown by the interface.
    if (QCoreApplication::instance() &&
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [error] { databaseError(error); }, Qt::QueuedConnection);
        return;
    }
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (text.isEmpty())
        text = QStringLiteral("Errore sconosciuto del database");
    // One failure, one message: the statements of one action that meet the same state of the
    // database (one that cannot be opened refuses the connection and each statement after it;
    // one that is read-only refuses the transaction and each write in it) say it once. The
    // next action, once the program is back in its event loop (not inside the box's own), says
    // it again. A failed statement is its own failure.
    const bool ofTheDatabase =
        error.type() == QSqlError::ConnectionError || error.nativeErrorCode() == QLatin1String("8");
    ShownFailure &shown = shownFailure();
    if (!ofTheDatabase) {
        Messages::error(text);
        return;
    }
    if (text == shown.text)
        return;
    shown.text = text;
    if (!shown.clearing && QCoreApplication::instance()) {
        shown.clearing = true;
        shown.loopLevel = QThread::currentThread()->loopLevel();
        QTimer::singleShot(0, qApp, &clearShownFailure);
    }
    Messages::error(text);
}

} // namespace Messages
