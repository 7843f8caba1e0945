#pragma once

#include "shell/frmBlocco.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Locks an idle program: after the clinic's minutes without a key or a click (DatiStudio;
// never while the clinic has one person, nor when it chose 0), every window is hidden and the
// person logged in types their password again; then each window comes back as it was, with
// what was typed in it.
class IdleLock : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdleLock)

public:
    IdleLock();
    ~IdleLock() override;

    // Reads the clinic's setting and starts counting; called after the login, and again when
    // the administrator changes the setting or the people.
    void start();
    // Locks at once (what the timer does when it runs out).
    void lock();
    bool isLocked() const { return m_dialog != nullptr; }
    // The minutes in force since the last start (0: never).
    int minutes() const { return m_minutes; }
    frmBlocco *dialog() const { return m_dialog; }

    // The one lock of the program, while it lives.
    static IdleLock *instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void unlock();

    QTimer m_timer;
    int m_minutes = 0;
    QPointer<frmBlocco> m_dialog;
    QList<QPointer<QWidget>> m_hidden;
};
