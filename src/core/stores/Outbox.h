#pragma once

#include "core/db/Database.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The outbox every sending goes through (the STS files, the recalls' e-mails, the reminders).
//
// One sender at a time works on a kind: Outbox::Run claims the kind in the database before
// anything leaves, recording the desk's host name, the process and the hour; a second sender of
// the same kind (another desk, the daily job, the button) is refused at once with
// "un invio è già in corso (postazione, ora)". Within its run a sender puts its items in the
// outbox by key (add), claims those it is about to send (take: they become "in invio" in one
// transaction), and marks each one sent in the transaction that records what the service
// answered, together with the caller's own marks (markSent). A run ends when the Run goes.
//
// A sender that died (its process gone on this desk, or no sign of it for StaleSeconds) loses
// its claim to the next one, and what it left "in invio" becomes what its kind says: an STS
// file is simply sent again (the service counts a record it already holds as sent), an e-mail
// becomes "esito incerto", for a person to decide (settle), and is never resent on its own.
//
//     const Connection db;
//     Outbox::Run run(db, Outbox::RecallMail);
//     if (!run.isClaimed())
//         return report(run.refusal());
//     run.add(keys);
//     for (const Outbox::Item &item : run.take().value_or(QList<Outbox::Item>())) {
//         ... send it ...
//         run.markSent(item.key, answer, [&] { return Recalls::markNotified(db, ...); });
//     }
namespace Outbox {

// What becomes of an item a dead sender left "in invio".
enum class Orphan {
    SendAgain, // back among the items to send: sending twice is harmless
    Uncertain, // "esito incerto": a person says whether it left
};

struct Kind
{
    QLatin1StringView name; // kept in CodaInvii.tipo
    Orphan orphan;
};

inline constexpr Kind Sts{QLatin1StringView("sts"), Orphan::SendAgain};
inline constexpr Kind RecallMail{QLatin1StringView("richiami-email"), Orphan::Uncertain};
inline constexpr Kind Reminder{QLatin1StringView("promemoria"), Orphan::Uncertain};

// The states of an item.
inline constexpr QLatin1StringView Waiting{"da inviare"};
inline constexpr QLatin1StringView Sending{"in invio"};
inline constexpr QLatin1StringView Sent{"inviato"};
inline constexpr QLatin1StringView Uncertain{"esito incerto"};

// A claim without a sign of its sender for this long is taken over, whatever desk made it.
inline constexpr int StaleSeconds = 15 * 60;

struct Item
{
    qint64 code = 0;
    QString key;   // the caller's name for it (a file, a recall and a day)
    QString state; // Waiting, Sending, Sent, Uncertain
    QString desk;  // who claimed it last: the desk's host name
    qint64 process = 0;
    QString claimedOn; // yyyy-MM-dd HH:mm:ss
    QString sentOn;
    QString answer; // what the service answered, or why it is uncertain
};

// One sender's work on a kind, from its claim to the end of its life.
class Run
{
public:
    Run(const Connection &db, const Kind &kind);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool isClaimed() const { return m_claimed; }
    // Why the kind was not claimed: another sender at work, or the database's failure.
    QString refusal() const { return m_refusal; }
    // The keys a dead sender had left "in invio", taken over with the kind.
    QStringList takenOver() const { return m_takenOver; }

    // Puts these items among those to send; an item already in the outbox keeps its state.
    bool add(const QStringList &keys);
    // Forgets these items unless they are being sent or were sent (a file superseded).
    bool drop(const QStringList &keys);
    // Claims the items to send (all of the kind when `keys` is empty): they become "in invio"
    // under this run, in one transaction. std::nullopt after a failure (nothing claimed).
    std::optional<QList<Item>> take(const QStringList &keys = {});
    // The item left: marked sent with the service's answer, and `alsoWrite` (the caller's own
    // marks, on the same connection, without a transaction of its own) in the same transaction.
    // False, with nothing recorded, when the item is no longer this run's or a write fails.
    bool markSent(const QString &key, const QString &answer,
                  const std::function<bool()> &alsoWrite = {});
    // The item did not leave (the service refused it, the connection failed before sending):
    // back among those to send, with the reason.
    bool markNotSent(const QString &key, const QString &reason);

private:
    bool claim();
    void release();
    // The write once for each key, all in one transaction under the senders' lock; false, with
    // nothing changed, when the kind is not claimed or a write fails.
    bool eachKey(const QStringList &keys, const std::function<bool(const QString &)> &write);

    const Connection &m_db;
    Kind m_kind;
    QString m_run;
    bool m_claimed = false;
    QString m_refusal;
    QStringList m_takenOver;
};

// "un invio è già in corso (postazione, ora)" while a live sender works on the kind; empty
// otherwise (none, or a dead one's claim, which the next Run takes over).
QString busy(const Connection &db, const Kind &kind);

// The items of a kind in a state (Uncertain: those a person must decide), in order.
std::optional<QList<Item>> items(const Connection &db, const Kind &kind, QLatin1StringView state);

// A person's decision on an uncertain item: it left (sent), or it goes again (waiting).
bool settle(const Connection &db, const Kind &kind, const QString &key, bool sent);

// The desk's name as the claims record it.
QString deskName();

} // namespace Outbox
