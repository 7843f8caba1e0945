/*
 * Keeps the queue of items to send, and the claim that lets one sender at a time work on a kind,
 * in two database tables. A Run takes the claim when constructed, moves items from Waiting to
 * Sending to Sent, and gives the claim up when destroyed. Each change of state happens in a
 * transaction that first takes the senders' lock, so claims and items change together. Items left
 * in Sending are resolved either by the next claim or by the run's own release. The free functions
 * serve callers without a Run: they read the queue, look for a live sender and settle uncertain
 * items.
 */
#include "core/stores/Outbox.h"

#include "core/db/Engine.h"
#include "core/db/columns/OutboxColumns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace Outbox {

namespace {

namespace Column = OutboxColumns;
namespace Sender = OutboxSenderColumns;

// Times are stored as local time text and parsed back with this same format. If it changed, the
// claims already stored would no longer parse, and isDead() would take them for dead.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString now()
{
    return QDateTime::currentDateTime().toString(TimeFormat);
}

qint64 ownProcess()
{
    return QCoreApplication::applicationPid();
}

// The sender's table locked against every other writer until the commit: on the file the
// transaction's BEGIN IMMEDIATE does it, on a server a table lock.
bool lockSenders(const Connection &db)
{
    return !Engine::isServer(db.database()) ||
           Engine::execute(db,
                           QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Sender::Table));
}

// The senders' row for one kind. The run, not the desk or process, identifies the owner, since one
// process can create several runs.
struct Claim
{
    QString desk;
    qint64 process = 0;
    QString run;
    QString startedOn;
    QString seenOn;
};

// The claim on a kind, if any; false after a failure.
bool claimOf(const Connection &db, const Kind &kind, std::optional<Claim> *claim)
{
    Query read(db, QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = :kind")
                       .arg(Sender::Desk, Sender::Process, Sender::Run, Sender::StartedOn,
                            Sender::SeenOn, Sender::Table, Sender::Kind));
    read.bind(QStringLiteral(":kind"), QString(kind.name));
    if (!read.exec())
        return false;
    // Having no claim counts as success with an empty optional, so callers check the return value
    // first and the optional second.
    if (read.next())
        *claim =
            Claim{read.text(Sender::Desk), read.value(Sender::Process).toLongLong(),
                  read.text(Sender::Run), read.text(Sender::StartedOn), read.text(Sender::SeenOn)};
    else
        claim->reset();
    return true;
}

// Signal 0 delivers nothing and only tests that the process exists. EPERM also means it exists,
// under another user. Zero and negative numbers are turned away first because kill() would read
// them as process groups.
bool processRuns(qint64 process)
{
    if (process <= 0)
        return false;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// A claim whose process is gone from this desk, or that gave no sign for StaleSeconds.
bool isDead(const Claim &claim)
{
    // A process number means something only on the desk that recorded it, so another desk's claim
    // is judged by time alone. A process found running here still has to pass the time test below.
    if (claim.desk == deskName() && !processRuns(claim.process))
        return true;
    // With StaleSeconds at 900, a claim last seen at 10:00:00 is alive at 10:15:00 and dead at
    // 10:15:01. A time that cannot be parsed counts as dead, so a damaged row cannot block the
    // kind for good.
    const QDateTime seen = QDateTime::fromString(claim.seenOn, TimeFormat);
    return !seen.isValid() || seen.secsTo(QDateTime::currentDateTime()) > StaleSeconds;
}

QString busyText(const Claim &claim)
{
    // A start time that cannot be parsed is shown as stored, rather than as an empty hour.
    const QDateTime started = QDateTime::fromString(claim.startedOn, TimeFormat);
    return QStringLiteral("un invio è già in corso (%1, %2)")
        .arg(claim.desk,
             started.isValid() ? started.toString(QStringLiteral("HH:mm")) : claim.startedOn);
}

// What the items left "in invio" by a sender that is gone become, as their kind says; the
// keys go into `keys`. Inside the caller's transaction.
bool orphansResolved(const Connection &db, const Kind &kind, const QString &run, QStringList *keys)
{
    // An empty run selects every Sending item of the kind, as claim() needs once the old sender is
    // known to be dead; release() passes its own run and touches only its own items.
    const QString onlyRun =
        run.isEmpty() ? QString() : QStringLiteral(" AND %1 = :run").arg(Column::Run);
    Query read(db, QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = :kind AND %6 = :sending%7 "
                                  "ORDER BY %8")
                       .arg(Column::Key, Column::Desk, Column::ClaimedOn, Column::Table,
                            Column::Kind, Column::State, onlyRun, Column::Code));
    read.bind(QStringLiteral(":kind"), QString(kind.name))
        .bind(QStringLiteral(":sending"), QString(Sending));
    if (!run.isEmpty())
        read.bind(QStringLiteral(":run"), run);
    if (!read.exec())
        return false;
    // The rows are collected before any update, so the table is not modified while the SELECT on
    // it is still being read.
    QList<std::pair<QString, QString>> found;
    while (read.next()) {
        const QDateTime claimed = QDateTime::fromString(read.text(Column::ClaimedOn), TimeFormat);
        found.append({read.text(Column::Key),
                      QStringLiteral("invio interrotto (%1, %2)")
                          .arg(read.text(Column::Desk),
                               claimed.toString(QStringLiteral("dd/MM/yyyy HH:mm")))});
    }
    // SendAgain puts the items back to Waiting with the interruption as their answer; Uncertain
    // keeps them out of take(), which reads Waiting items only, until settle() is called.
    const bool again = kind.orphan == Orphan::SendAgain;
    for (const auto &[key, reason] : found) {
        Query write(
            db, QStringLiteral("UPDATE %1 SET %2 = :state, %3 = :answer WHERE %4 = :kind "
                               "AND %5 = :key AND %2 = :sending")
                    .arg(Column::Table, Column::State, Column::Answer, Column::Kind, Column::Key));
        write.bind(QStringLiteral(":state"), QString(again ? Waiting : Uncertain))
            .bind(QStringLiteral(":answer"),
                  again ? reason : reason + QStringLiteral(": non si sa se è partito, verificare"))
            .bind(QStringLiteral(":kind"), QString(kind.name))
            .bind(QStringLiteral(":key"), key)
            .bind(QStringLiteral(":sending"), QString(Sending));
        if (!write.exec())
            return false;
        *keys << key;
    }
    return true;
}

// Reads the columns by name, so each one used here must also be listed in ItemColumns.
Item itemOf(const Query &read)
{
    Item item;
    item.code = read.value(Column::Code).toLongLong();
    item.key = read.text(Column::Key);
    item.state = read.text(Column::State);
    item.desk = read.text(Column::Desk);
    item.process = read.value(Column::Process).toLongLong();
    item.claimedOn = read.text(Column::ClaimedOn);
    item.sentOn = read.text(Column::SentOn);
    item.answer = read.text(Column::Answer);
    return item;
}

const QString ItemColumns =
    QStringList{Column::Code,    Column::Key,       Column::State,  Column::Desk,
                Column::Process, Column::ClaimedOn, Column::SentOn, Column::Answer}
        .join(QStringLiteral(", "));

// Items come in the order of their codes. An empty list means none in that state, std::nullopt a
// failed read.
std::optional<QList<Item>> itemsIn(const Connection &db, const Kind &kind, const QString &state)
{
    Query read(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :kind AND %4 = :state ORDER BY %5")
                       .arg(ItemColumns, Column::Table, Column::Kind, Column::State, Column::Code));
    read.bind(QStringLiteral(":kind"), QString(kind.name)).bind(QStringLiteral(":state"), state);
    if (!read.exec())
        return std::nullopt;
    QList<Item> found;
    while (read.next())
        found.append(itemOf(read));
    return found;
}

const QString DatabaseRefusal =
    QStringLiteral("Impossibile registrare l'invio nel database: nulla è stato inviato");

} // namespace

// The same text is written in a claim and compared in isDead(), so it has to stay stable while a
// claim stands; otherwise the process test is skipped for this desk's own claims.
QString deskName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("questa postazione") : name;
}

// The run's name is 64 random bits in base 36, at most 13 characters. The connection is held by
// reference and must outlive the Run, whose destructor still writes through it.
Run::Run(const Connection &db, const Kind &kind)
    : m_db(db), m_kind(kind), m_run(QString::number(QRandomGenerator::system()->generate64(), 36))
{
    m_claimed = claim();
}

// A refused run has no claim to give up and leaves the other sender's row alone.
Run::~Run()
{
    if (m_claimed)
        release();
}

// Takes the kind in one transaction: lock, look at the present claim, resolve the orphans, replace
// the claim. The lock has to come before the look, or two senders could both find the kind free
// and both go ahead.
bool Run::claim()
{
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db)) {
        m_refusal = DatabaseRefusal;
        return false;
    }
    std::optional<Claim> current;
    if (!claimOf(m_db, m_kind, &current)) {
        m_refusal = DatabaseRefusal;
        return false;
    }
    if (current && !isDead(*current)) {
        m_refusal = busyText(*current);
        return false;
    }
    // No sender at work: what is still "in invio" was left by one that died.
    Query drop(m_db,
               QStringLiteral("DELETE FROM %1 WHERE %2 = :kind").arg(Sender::Table, Sender::Kind));
    drop.bind(QStringLiteral(":kind"), QString(m_kind.name));
    const QString time = now();
    // The order matters: orphans are resolved and the dead sender's row deleted before the new
    // claim goes in, and a failure at any step leaves the commit undone. StartedOn and SeenOn
    // begin with the same time.
    if (!orphansResolved(m_db, m_kind, QString(), &m_takenOver) || !drop.exec() ||
        Sql::insert(m_db, Sender::Table,
                    {{Sender::Kind, QString(m_kind.name)},
                     {Sender::Desk, deskName()},
                     {Sender::Process, ownProcess()},
                     {Sender::Run, m_run},
                     {Sender::StartedOn, time},
                     {Sender::SeenOn, time}}) < 0 ||
        !transaction.commit()) {
        // The list was filled before the commit was known to succeed; since nothing was taken
        // over, it must not report any keys.
        m_takenOver.clear();
        m_refusal = DatabaseRefusal;
        return false;
    }
    return true;
}

// Runs from the destructor, so a failure has nobody to go to. The claim then stays in the table
// until isDead() finds the process gone or the time run out.
void Run::release()
{
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db))
        return;
    // An item this run claimed and never marked: whether it left is not known here.
    QStringList left;
    // Both the delete and the orphan update are tied to this run's name. If another sender has
    // taken the kind over in the meantime, its claim and its items are not touched.
    Query drop(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = :kind AND %3 = :run")
                         .arg(Sender::Table, Sender::Kind, Sender::Run));
    drop.bind(QStringLiteral(":kind"), QString(m_kind.name)).bind(QStringLiteral(":run"), m_run);
    if (orphansResolved(m_db, m_kind, m_run, &left) && drop.exec())
        transaction.commit();
}

// A key already in the outbox is skipped in whatever state it is, so adding a Sent key again does
// not send it twice.
bool Run::add(const QStringList &keys)
{
    return eachKey(keys, [this](const QString &key) {
        Query write(m_db, QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:kind, :key, "
                                         ":waiting) ON CONFLICT (%2, %3) DO NOTHING")
                              .arg(Column::Table, Column::Kind, Column::Key, Column::State));
        write.bind(QStringLiteral(":kind"), QString(m_kind.name))
            .bind(QStringLiteral(":key"), key)
            .bind(QStringLiteral(":waiting"), QString(Waiting));
        return write.exec();
    });
}

// Items in Sending or Sent fall outside the condition and stay; the call still returns true, as it
// does for a key that is not there.
bool Run::drop(const QStringList &keys)
{
    return eachKey(keys, [this](const QString &key) {
        Query write(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = :kind AND %3 = :key AND %4 "
                                         "IN (:waiting, :uncertain)")
                              .arg(Column::Table, Column::Kind, Column::Key, Column::State));
        write.bind(QStringLiteral(":kind"), QString(m_kind.name))
            .bind(QStringLiteral(":key"), key)
            .bind(QStringLiteral(":waiting"), QString(Waiting))
            .bind(QStringLiteral(":uncertain"), QString(Uncertain));
        return write.exec();
    });
}

bool Run::eachKey(const QStringList &keys, const std::function<bool(const QString &)> &write)
{
    if (!m_claimed)
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db))
        return false;
    // One failed key returns before the commit, so the keys written before it are not kept either.
    // An empty list commits no change and returns true.
    for (const QString &key : keys) {
        if (!write(key))
            return false;
    }
    return transaction.commit();
}

// Moves Waiting items to Sending and commits before the caller sends anything, so an interruption
// during the sending leaves a trace that orphansResolved() can find.
std::optional<QList<Item>> Run::take(const QStringList &keys)
{
    if (!m_claimed)
        return std::nullopt;
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db))
        return std::nullopt;
    // m_claimed only says that the claim was won at the start. A run silent for too long may have
    // been replaced since, so the table is asked again under the lock.
    std::optional<Claim> current;
    if (!claimOf(m_db, m_kind, &current) || !current || current->run != m_run)
        return std::nullopt;
    const std::optional<QList<Item>> waiting = itemsIn(m_db, m_kind, Waiting);
    if (!waiting)
        return std::nullopt;
    // An empty set means no filter. A wanted key that is not Waiting is simply left out of the
    // result, so the caller should send what is returned, not what it asked for.
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    const QString time = now();
    QList<Item> taken;
    // The loop works on a copy and gives it the same values that are written to the row, so the
    // returned items match the table without a second read.
    for (Item item : *waiting) {
        if (!wanted.isEmpty() && !wanted.contains(item.key))
            continue;
        item.state = Sending;
        item.desk = deskName();
        item.process = ownProcess();
        item.claimedOn = time;
        const int changed = Sql::update(m_db, Column::Table,
                                        {{Column::State, item.state},
                                         {Column::Desk, item.desk},
                                         {Column::Process, item.process},
                                         {Column::Run, m_run},
                                         {Column::ClaimedOn, item.claimedOn}},
                                        {Column::Code, item.code});
        if (changed != 1)
            return std::nullopt;
        taken.append(item);
    }
    // Renews the sign of life that isDead() measures. claim(), take() and markSent() write it, so
    // a long batch keeps its claim as long as no more than StaleSeconds pass between them.
    if (Sql::update(m_db, Sender::Table, {{Sender::SeenOn, time}}, {Sender::Run, m_run}) != 1 ||
        !transaction.commit())
        return std::nullopt;
    return taken;
}

// Three writes share one commit: the item's state, the caller's own marks and the sender's sign of
// life. If any of them fails, the item stays in Sending and is later resolved as an orphan.
bool Run::markSent(const QString &key, const QString &answer,
                   const std::function<bool()> &alsoWrite)
{
    if (!m_claimed)
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db))
        return false;
    const QString time = now();
    // The item must still be Sending under this run. If it was taken over, or already marked, 0
    // rows change and the call returns false before alsoWrite runs.
    Query write(m_db, QStringLiteral("UPDATE %1 SET %2 = :sent, %3 = :time, %4 = :answer WHERE %5 "
                                     "= :kind AND %6 = :key AND %2 = :sending AND %7 = :run")
                          .arg(Column::Table, Column::State, Column::SentOn, Column::Answer,
                               Column::Kind, Column::Key, Column::Run));
    write.bind(QStringLiteral(":sent"), QString(Sent))
        .bind(QStringLiteral(":time"), time)
        .bind(QStringLiteral(":answer"), answer)
        .bind(QStringLiteral(":kind"), QString(m_kind.name))
        .bind(QStringLiteral(":key"), key)
        .bind(QStringLiteral(":sending"), QString(Sending))
        .bind(QStringLiteral(":run"), m_run);
    if (!write.exec() || write.numRowsAffected() != 1)
        return false;
    // Called with the transaction open and the item already updated; returning false abandons
    // both.
    if (alsoWrite && !alsoWrite())
        return false;
    return Sql::update(m_db, Sender::Table, {{Sender::SeenOn, time}}, {Sender::Run, m_run}) == 1 &&
           transaction.commit();
}

bool Run::markNotSent(const QString &key, const QString &reason)
{
    if (!m_claimed)
        return false;
    Transaction transaction(m_db);
    if (!transaction.isActive() || !lockSenders(m_db))
        return false;
    // The item returns to Waiting at once, so a later take() without keys, even in this same run,
    // picks it up again. The reason replaces the previous answer.
    Query write(m_db, QStringLiteral("UPDATE %1 SET %2 = :waiting, %3 = :answer WHERE %4 = :kind "
                                     "AND %5 = :key AND %2 = :sending AND %6 = :run")
                          .arg(Column::Table, Column::State, Column::Answer, Column::Kind,
                               Column::Key, Column::Run));
    write.bind(QStringLiteral(":waiting"), QString(Waiting))
        .bind(QStringLiteral(":answer"), reason)
        .bind(QStringLiteral(":kind"), QString(m_kind.name))
        .bind(QStringLiteral(":key"), key)
        .bind(QStringLiteral(":sending"), QString(Sending))
        .bind(QStringLiteral(":run"), m_run);
    return write.exec() && write.numRowsAffected() == 1 && transaction.commit();
}

// Reads without the lock, and gives empty text on a database failure too, so an empty answer is
// only a hint; whether a sender may start is decided by Run's claim.
QString busy(const Connection &db, const Kind &kind)
{
    std::optional<Claim> current;
    if (!claimOf(db, kind, &current) || !current || isDead(*current))
        return {};
    return busyText(*current);
}

std::optional<QList<Item>> items(const Connection &db, const Kind &kind, QLatin1StringView state)
{
    return itemsIn(db, kind, QString(state));
}

// Needs no claim, only the lock, since it touches Uncertain items alone and take() never picks
// those up.
bool settle(const Connection &db, const Kind &kind, const QString &key, bool sent)
{
    Transaction transaction(db);
    if (!transaction.isActive() || !lockSenders(db))
        return false;
    Query write(db,
                QStringLiteral("UPDATE %1 SET %2 = :state, %3 = :time WHERE %4 = :kind AND %5 "
                               "= :key AND %2 = :uncertain")
                    .arg(Column::Table, Column::State, Column::SentOn, Column::Kind, Column::Key));
    // For an item declared sent, the time stored is that of the decision, not of the sending
    // itself. One that goes back to Waiting has its time cleared, and its earlier answer stays.
    write.bind(QStringLiteral(":state"), QString(sent ? Sent : Waiting))
        .bind(QStringLiteral(":time"), sent ? QVariant(now()) : QVariant(QString()))
        .bind(QStringLiteral(":kind"), QString(kind.name))
        .bind(QStringLiteral(":key"), key)
        .bind(QStringLiteral(":uncertain"), QString(Uncertain));
    // A second decision on the same item finds it no longer Uncertain, changes 0 rows and returns
    // false, so the first one stands.
    return write.exec() && write.numRowsAffected() == 1 && transaction.commit();
}

} // namespace Outbox
