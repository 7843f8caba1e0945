/*
 * Runs one batch of recall e-mails on a worker thread. start() has RecallNotices::send work on a
 * copy of the owners, poll the shared stop flag and report through the two signals. One object
 * serves one run, since the thread pointer is never reset.
 */
#include "agenda/MailSending.h"

#include <QThread>

MailSending::MailSending(std::vector<OwnerRecalls> owners, MailSettings settings, QDate day,
                         bool again, QObject *parent)
    : QObject(parent), m_owners(std::move(owners)), m_settings(std::move(settings)), m_day(day),
      m_again(again), m_stop(std::make_shared<std::atomic_bool>(false))
{
}

MailSending::~MailSending()
{
    if (!m_thread)
        return;
    // The thread's lambda reads this object's members, so they must not go before it has ended.
    stop();
    m_thread->wait();
    delete m_thread;
}

void MailSending::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        // The thread's own connection, opened and closed on it.
        const Connection db;
        RecallNotices::SendingHooks hooks;
        hooks.again = m_again;
        const std::shared_ptr<std::atomic_bool> stop = m_stop;
        hooks.stop = [stop] { return stop->load(); };
        // Emitted on this thread to an object of the interface's: queued.
        hooks.progress = [this](const RecallNotices::Sent &sent) { emit progressed(sent); };
        const RecallNotices::Sending sending = RecallNotices::send(
            db, [this] { return m_owners; }, m_settings, m_day, hooks);
        emit finished(sending);
    });
    m_thread->start();
}

bool MailSending::isRunning() const
{
    return m_thread && m_thread->isRunning();
}
