/*
 * Follows the input events of the whole application and, when none comes for the minutes in force,
 * hides the visible windows behind a password dialog. start() sets the timer, eventFilter()
 * restarts it at each input, lock() hides and remembers the windows, and unlock() shows them again
 * and calls start().
 */
#include "shell/IdleLock.h"

#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Users.h"
#include "shell/frmBlocco.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

IdleLock *current = nullptr;

} // namespace

IdleLock::IdleLock()
{
    current = this;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleLock::lock);
    qApp->installEventFilter(this);
}

IdleLock::~IdleLock()
{
    if (current == this)
        current = nullptr;
    delete m_dialog;
}

IdleLock *IdleLock::instance()
{
    return current;
}

void IdleLock::start()
{
    const Connection db;
    m_minutes = People::hasLogin() ? Users::idleLockInForce(db) : 0;
    if (m_minutes > 0)
        m_timer.start(m_minutes * 60 * 1000);
    else
        m_timer.stop();
}

bool IdleLock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Only a running timer is restarted, so input cannot begin a count while the lock is off.
        // Without an argument start() reuses the last interval: 5 minutes stay 300000
        // milliseconds.
        if (!m_dialog && m_timer.isActive())
            m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleLock::lock()
{
    if (m_dialog || !People::hasLogin())
        return;
    m_timer.stop();
    m_hidden.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            m_hidden.append(window);
            window->hide();
        }
    }
    // Made after the loop, so the dialog is not among the windows just hidden.
    m_dialog = new frmBlocco(People::current().userName);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, &IdleLock::unlock);
    m_dialog->open();
}

void IdleLock::unlock()
{
    // A QPointer turns null when its window is destroyed during the lock, and such a window is
    // skipped.
    for (const QPointer<QWidget> &window : std::as_const(m_hidden))
        if (window)
            window->show();
    m_hidden.clear();
    // Cleared by hand because the dialog's own deletion may come later; while it is set,
    // isLocked() stays true and input does not restart the timer.
    m_dialog = nullptr;
    start();
}
