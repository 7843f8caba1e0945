#pragma once

#include "core/Mail.h"
#include "core/stores/RecallNotices.h"

#include <QDate>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

// The recalls' e-mails sent off the interface's thread, on a database connection of their own,
// so that the window stays responsive: each owner done and the end come back as queued signals.
// stop() ends the run before the next owner (the message on its way is let finish).
class MailSending : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MailSending)

public:
    MailSending(std::vector<OwnerRecalls> owners, MailSettings settings, QDate day, bool again,
                QObject *parent = nullptr);
    // Waits for the run, stopped first, to end.
    ~MailSending() override;

    void start();
    void stop() { m_stop->store(true); }
    [[nodiscard]] bool isStopped() const { return m_stop->load(); }
    [[nodiscard]] bool isRunning() const;

signals:
    void progressed(const RecallNotices::Sent &sent);
    void finished(const RecallNotices::Sending &sending);

private:
    std::vector<OwnerRecalls> m_owners;
    MailSettings m_settings;
    QDate m_day;
    bool m_again;
    std::shared_ptr<std::atomic_bool> m_stop;
    QThread *m_thread = nullptr;
};
