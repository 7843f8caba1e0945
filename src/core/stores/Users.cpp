/*
 * Stores the accounts people log in with, checks their passwords, locks them out after repeated
 * mistakes and holds the idle lock setting. Reads of a single account go through userWhere(),
 * which turns the row into a UserRow. Changes run in a Transaction together with their Trail
 * event, and returning before commit() abandons both. Role, activity and temporary password
 * changes by an administrator share keepingAnAdministrator(), which checks rights and protects the
 * last active administrator. The failed attempt count and the end of a lock-out live in the user's
 * row, so the desks share them, and logIn() both reads and updates them.
 */
#include "core/stores/Users.h"

#include "core/Clock.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Failures.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/db/columns/UserColumns.h"
#include "core/stores/ClinicData.h"
#include "core/stores/Trail.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace {

namespace User = UserColumns;

// The text carries no zone: timeText() converts to UTC before writing, so whoever parses a stored
// time has to mark it as UTC again, as logIn() does for the end of a lock-out.
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(TimeFormat);
}

QString nowText()
{
    return timeText(Clock::now());
}

// The select list shared by userWhere() and all(). fromQuery() reads by column name, so the order
// here is free, but a column that fromQuery() asks for must be in this list.
const QString Columns =
    QStringList{User::Code,           User::Name,        User::Hash,      User::FullName,
                User::Role,           User::Active,      User::CreatedAt, User::LastLogin,
                User::FailedAttempts, User::LockedUntil, User::MustChange}
        .join(QStringLiteral(", "));

// Expects the query to stand on a row selected with Columns. The hash goes back to bytes through
// Latin-1, the reverse of the fromLatin1() used wherever it is stored.
UserRow fromQuery(const Query &query)
{
    UserRow row;
    row.code = query.value(User::Code).toLongLong();
    row.userName = query.text(User::Name);
    row.hash = query.text(User::Hash).toLatin1();
    row.fullName = query.text(User::FullName);
    // A role text that roleNamed() does not know becomes Secretary and not UserRow's own default,
    // Administrator, so an unknown text in the database cannot grant administration.
    row.role = People::roleNamed(query.text(User::Role)).value_or(Role::Secretary);
    row.active = query.value(User::Active).toInt() != 0;
    row.createdAt = query.text(User::CreatedAt);
    row.lastLogin = query.text(User::LastLogin);
    row.failedAttempts = query.value(User::FailedAttempts).toInt();
    row.lockedUntil = query.text(User::LockedUntil);
    row.mustChangePassword = query.value(User::MustChange).toInt() != 0;
    return row;
}

// The user whose `column` holds `value`; nullopt when none, or when the database failed
// (`failed` then set, the failure reported).
std::optional<UserRow> userWhere(const Connection &db, QLatin1StringView column,
                                 const QVariant &value, bool &failed)
{
    // Cleared first, because callers reuse one flag and read it after the call: nullopt alone does
    // not tell a missing user from a database failure.
    failed = false;
    // Column and table names cannot be bound as parameters, so they are put into the text and come
    // from the constants of UserColumns; the value, which may be typed by a person, is bound.
    Query query(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :value").arg(Columns, User::Table, column));
    query.bind(QStringLiteral(":value"), value);
    if (!query.exec()) {
        failed = true;
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return fromQuery(query);
}

// The user of that name, letter case aside (the names are unique so); nullopt when none, or
// when the database failed (`failed` then set, the failure reported).
std::optional<UserRow> named(const Connection &db, const QString &userName, bool &failed)
{
    return userWhere(db, User::Name, userName, failed);
}

std::optional<UserRow> ofCode(const Connection &db, qint64 code, bool &failed)
{
    return userWhere(db, User::Code, code, failed);
}

// The active administrators other than the user of `code`.
int otherAdministrators(const Connection &db, qint64 code)
{
    // Inactive administrators do not count, as they cannot log in to manage anyone. A failure
    // gives -1, which the caller must keep apart from 0, the answer that blocks the change.
    Query query(db, QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2 = :role AND %3 = 1 AND "
                                   "%4 <> :code")
                        .arg(User::Table, User::Role, User::Active, User::Code));
    query.bind(QStringLiteral(":role"), People::roleName(Role::Administrator));
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(QStringLiteral("n")).toInt();
}

// Translates the row count of Sql::update: negative is a failure, 0 means that no row had the
// code, and 1 or more is a change made.
Users::Change ofRows(int rows)
{
    if (rows < 0)
        return Users::Change::Failed;
    return rows > 0 ? Users::Change::Done : Users::Change::Missing;
}

// A hash made once, checked against when no user has the name given, so that a wrong name
// takes the time of a wrong password.
const QByteArray &decoyHash()
{
    // Made at the first call and then kept for the life of the process, so later checks against it
    // do not pay for a new hash.
    static const QByteArray hash = Passwords::hash(QStringLiteral("zampalog"));
    return hash;
}

} // namespace

namespace Users {

// Looks for one row instead of counting them. Unreadable must stay distinct from None, since None
// is what makes the program behave as at its first start. The query is a plain QSqlQuery so that
// its error can be explained, copied to `reason` and reported here.
State state(const Connection &db, QString *reason)
{
    if (!db.isOpen()) {
        if (reason)
            *reason = DatabaseFile::failure(db).databaseText();
        return State::Unreadable;
    }
    QSqlQuery query(db.database());
    if (!query.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(User::Table))) {
        const QSqlError error = DatabaseFile::explained(query.lastError());
        // The driver's own message is preferred; the general text is used when the driver gave
        // none, so that the caller has something to show.
        if (reason)
            *reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        Failures::report(error);
        return State::Unreadable;
    }
    return query.next() ? State::Found : State::None;
}

Kept keepFirst(const Connection &db, const QString &userName, const QByteArray &hash)
{
    if (!db.isOpen())
        return Kept::Failed;
    // The count and the insert share this transaction, so the decision that the table is empty and
    // the row that relies on it belong together. A user already there gives AlreadyStored and
    // nothing is written.
    Transaction transaction(db);
    if (!transaction.isActive())
        return Kept::Failed;
    Query count(db, QStringLiteral("SELECT count(*) AS n FROM %1").arg(User::Table));
    if (!count.exec() || !count.next())
        return Kept::Failed;
    if (count.value(QStringLiteral("n")).toInt() > 0)
        return Kept::AlreadyStored;
    // MustChange is 0 because the hash comes from a password already in use or just chosen, unlike
    // the temporary ones of add() and resetAdministrator(). The full name starts as the user name.
    const qint64 code = Sql::insert(db, User::Table,
                                    {{User::Name, userName},
                                     {User::Hash, QString::fromLatin1(hash)},
                                     {User::FullName, userName},
                                     {User::Role, People::roleName(Role::Administrator)},
                                     {User::Active, 1},
                                     {User::CreatedAt, nowText()},
                                     {User::FailedAttempts, 0},
                                     {User::MustChange, 0}});
    // The conditions run in order and stop at the first failure, so the commit is reached only
    // with both the row and its event written. The event names the user and the role and leaves
    // the hash out.
    if (code < 0 ||
        !Trail::inserted(
            db, User::Table, code,
            {{User::Name, userName}, {User::Role, People::roleName(Role::Administrator)}}) ||
        !transaction.commit())
        return Kept::Failed;
    return Kept::Kept;
}

QString lockOutText(int minutesLeft)
{
    // The noun follows the number: 1 gives "1 minuto", 5 gives "5 minuti".
    return QStringLiteral("Troppe password errate di seguito: l'accesso di questo utente è "
                          "sospeso per %1 %2. Riprovare più tardi.")
        .arg(minutesLeft)
        .arg(minutesLeft == 1 ? QStringLiteral("minuto") : QStringLiteral("minuti"));
}

// Works in stages: find the user, turn away one still locked out, check name and password, then
// record the success or count the failure. A locked user is answered before the password is looked
// at, so tries during the lock-out neither count nor prolong it.
Attempt logIn(const Connection &db, const QString &userName, const QString &password)
{
    Attempt attempt;
    if (!db.isOpen()) {
        attempt.outcome = Attempt::Unreadable;
        return attempt;
    }
    bool failed = false;
    const std::optional<UserRow> user = named(db, userName, failed);
    if (failed) {
        attempt.outcome = Attempt::Unreadable;
        return attempt;
    }
    // Read once, so that the lock-out test, the last login and the end of a new lock-out refer to
    // the same instant.
    const QDateTime now = Clock::now();
    if (user && !user->lockedUntil.isEmpty()) {
        QDateTime until = QDateTime::fromString(user->lockedUntil, TimeFormat);
        // fromString() yields a local time. Setting the zone keeps the clock reading and declares
        // it UTC, which is what was stored; without this the lock-out would shift by the desk's
        // offset from UTC.
        until.setTimeZone(QTimeZone::utc());
        const qint64 seconds = now.secsTo(until);
        if (seconds > 0) {
            attempt.outcome = Attempt::LockedOut;
            // Rounds up to whole minutes, so that a running lock-out never shows 0: 1 second gives
            // 60 / 60 = 1, 60 seconds give 119 / 60 = 1, 61 seconds give 120 / 60 = 2.
            attempt.minutesLeft = static_cast<int>((seconds + 59) / 60);
            return attempt;
        }
    }
    // The name and the password are checked together, the password even when the name is wrong:
    // the time taken does not tell a stranger which names exist.
    const bool nameMatches =
        Passwords::sameText(user ? user->userName : QString(), userName) && user.has_value();
    // Kept out of the condition above on purpose: joined to it with &&, a wrong name would skip
    // the hash computation and be answered sooner.
    const bool passwordMatches = Passwords::matches(user ? user->hash : decoyHash(), password);
    // A database that can only be read (a newer program's, a damaged file, a folder that
    // cannot be written) still lets its people in to read it; it keeps no count.
    const bool writable = !DatabaseFile::isReadOnly(db);
    // A person who is not active falls through to the same Refused as a wrong password, so the
    // answer does not say which it was.
    if (nameMatches && passwordMatches && user->active) {
        if (writable) {
            Transaction transaction(db);
            // A success clears the count, which is what makes the limit one of wrong passwords in
            // a row. The outcome is set after this block whatever happens in it: failing to note
            // the login does not keep the person out.
            if (transaction.isActive() &&
                Sql::update(db, User::Table,
                            {{User::FailedAttempts, 0},
                             {User::LockedUntil, QVariant()},
                             {User::LastLogin, timeText(now)}},
                            {User::Code, user->code}) >= 0 &&
                Trail::record(
                    db, {Trail::Kind::Login, User::Table, QString::number(user->code), {}, {}},
                    user->userName))
                transaction.commit();
        }
        attempt.outcome = Attempt::Accepted;
        attempt.person = {user->userName, user->fullName, user->role};
        attempt.mustChangePassword = user->mustChangePassword;
        return attempt;
    }
    attempt.outcome = Attempt::Refused;
    // With no matching name there is no row to count on. A name that differs only in letter case
    // finds a user but fails sameText(), so it is refused here without counting against that user.
    if (!nameMatches || !writable)
        return attempt;
    // Counted where every desk sees it: the fifth wrong password in a row locks the user out.
    Transaction transaction(db);
    // The database adds 1 to its own value, rather than this code writing back the count read
    // earlier, so two desks failing at the same time are both counted.
    Query counted(db, QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = :code")
                          .arg(User::Table, User::FailedAttempts, User::Code));
    counted.bind(QStringLiteral(":code"), user->code);
    // Has to run after the increment. With 4 failures stored, the first statement makes 5, this
    // one finds 5 >= 5, sets the end of the lock-out five minutes ahead and returns the count to
    // 0, so a full set of tries is available afterwards. With 3 stored it finds 4 and changes no
    // row.
    Query locked(db, QStringLiteral("UPDATE %1 SET %2 = 0, %3 = :until WHERE %4 = :code AND %2 "
                                    ">= :limit")
                         .arg(User::Table, User::FailedAttempts, User::LockedUntil, User::Code));
    locked.bind(QStringLiteral(":until"), timeText(now.addSecs(qint64{LockOutMinutes} * 60)));
    locked.bind(QStringLiteral(":code"), user->code);
    locked.bind(QStringLiteral(":limit"), AttemptsBeforeLockOut);
    // A count that could not be kept leaves the refusal as it is (the failure was reported).
    if (!transaction.isActive() || !counted.exec() || !locked.exec())
        return attempt;
    // Read before the event's own statements change what the connection last counted.
    const bool lockedOut = locked.numRowsAffected() > 0;
    // The count, the possible lock-out and the event are committed together. The name is passed
    // because nobody is logged in yet for record() to take as the person working.
    if (!Trail::record(
            db, {Trail::Kind::LoginRefused, User::Table, QString::number(user->code), {}, {}},
            user->userName) ||
        !transaction.commit())
        return attempt;
    // Announced only after the commit, since until then the lock-out is not in the database and
    // the other desks would not apply it.
    if (lockedOut) {
        attempt.outcome = Attempt::LockedOut;
        attempt.minutesLeft = LockOutMinutes;
    }
    return attempt;
}

// A failed query gives an empty list, just as an empty table does; a caller that must tell the two
// apart can ask state().
std::vector<UserRow> all(const Connection &db)
{
    std::vector<UserRow> rows;
    Query query(
        db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(Columns, User::Table, User::Name));
    if (!query.exec())
        return rows;
    while (query.next())
        rows.push_back(fromQuery(query));
    return rows;
}

// Counts active people of any role. It gives -1 on failure, which idleLockInForce() treats like a
// count below two.
int activeCount(const Connection &db)
{
    Query query(
        db,
        QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2 = 1").arg(User::Table, User::Active));
    if (!query.exec() || !query.next())
        return -1;
    return query.value(QStringLiteral("n")).toInt();
}

Change add(const Connection &db, const QString &userName, const QString &fullName, Role role,
           const QString &temporaryPassword)
{
    if (!Rights::check(Rights::Action::Users))
        return Change::Refused;
    // Hashed before the transaction opens: Argon2id is slow by design, and the database should not
    // be held meanwhile. An empty result means that hashing failed and must not be stored.
    const QByteArray hash = Passwords::hash(temporaryPassword);
    if (hash.isEmpty())
        return Change::Failed;
    Transaction transaction(db);
    bool failed = false;
    // The name is looked up inside the transaction that inserts it. The lookup ignores letter
    // case, so "Anna" is taken when "anna" exists. A failed lookup also gives nullopt, hence the
    // test of `failed` before going on.
    if (named(db, userName, failed))
        return Change::NameTaken;
    if (failed)
        return Change::Failed;
    const qint64 code = Sql::insert(db, User::Table,
                                    {{User::Name, userName},
                                     {User::Hash, QString::fromLatin1(hash)},
                                     {User::FullName, fullName},
                                     {User::Role, People::roleName(role)},
                                     {User::Active, 1},
                                     {User::CreatedAt, nowText()},
                                     {User::FailedAttempts, 0},
                                     {User::MustChange, 1}});
    if (code < 0 ||
        !Trail::inserted(db, User::Table, code,
                         {{User::Name, userName},
                          {User::FullName, fullName},
                          {User::Role, People::roleName(role)},
                          {User::Active, 1}}) ||
        !transaction.commit())
        return Change::Failed;
    return Change::Done;
}

namespace {

// What the trail keeps of a change to a person: never the password's hash.
Sql::Values withoutHash(const Sql::Values &values)
{
    // Copies the other columns in their order. keepingAnAdministrator() uses it for the columns
    // read as \"before\" as well as for those written as \"after\", so neither the old hash nor
    // the new one enters the event.
    Sql::Values kept;
    for (const auto &value : values) {
        if (value.first != User::Hash)
            kept.append(value);
    }
    return kept;
}

// A change that must leave an active administrator: checked inside the transaction that
// makes it, so that two desks cannot each remove one of the last two.
Change keepingAnAdministrator(const Connection &db, qint64 code, bool removesAdministrator,
                              const Sql::Values &values, Trail::Kind kind)
{
    if (!Rights::check(Rights::Action::Users))
        return Change::Refused;
    Transaction transaction(db);
    if (!transaction.isActive())
        return Change::Failed;
    bool failed = false;
    const std::optional<UserRow> user = ofCode(db, code, failed);
    if (failed)
        return Change::Failed;
    if (!user)
        return Change::Missing;
    // The count matters only if the user is an active administrator now: demoting a secretary, or
    // disabling someone already inactive, takes no administrator away. With none other left the
    // answer is LastAdmin; a failed count (-1) stops the change too.
    if (removesAdministrator && user->role == Role::Administrator && user->active) {
        const int others = otherAdministrators(db, code);
        if (others < 0)
            return Change::Failed;
        if (others == 0)
            return Change::LastAdmin;
    }
    // Has to be read before the update, which overwrites these values. Only the columns about to
    // change are asked for, so the event shows the same columns before and after.
    const std::optional<Sql::Values> before =
        Trail::current(db, User::Table, {User::Code, code}, withoutHash(values));
    if (!before)
        return Change::Failed;
    Change change = ofRows(Sql::update(db, User::Table, values, {User::Code, code}));
    if (change == Change::Done &&
        !Trail::record(db, {kind, User::Table, QString::number(code), Trail::json(*before),
                            Trail::json(withoutHash(values))}))
        change = Change::Failed;
    // A result other than Done is returned as it is, so Missing stays Missing; a Done whose commit
    // fails becomes Failed, because nothing was kept.
    if (change != Change::Done || !transaction.commit())
        return change == Change::Done ? Change::Failed : change;
    return Change::Done;
}

} // namespace

Change setRole(const Connection &db, qint64 code, Role role)
{
    // Only a role other than Administrator can take an administrator away, so a promotion skips
    // the count of the others.
    return keepingAnAdministrator(db, code, role != Role::Administrator,
                                  {{User::Role, People::roleName(role)}}, Trail::Kind::RoleChange);
}

Change setActive(const Connection &db, qint64 code, bool active)
{
    return keepingAnAdministrator(db, code, !active, {{User::Active, active ? 1 : 0}},
                                  Trail::Kind::UserChange);
}

Change setTemporaryPassword(const Connection &db, qint64 code, const QString &password)
{
    const QByteArray hash = Passwords::hash(password);
    if (hash.isEmpty())
        return Change::Failed;
    // Passes false because neither role nor activity changes. Besides the hash, it clears the
    // count and the lock-out, so that a locked out user can log in at once with the new password.
    return keepingAnAdministrator(db, code, false,
                                  {{User::Hash, QString::fromLatin1(hash)},
                                   {User::MustChange, 1},
                                   {User::FailedAttempts, 0},
                                   {User::LockedUntil, QVariant()}},
                                  Trail::Kind::PasswordChange);
}

// Asks for no right to manage users: knowing the old password is what allows the change, and a
// wrong one gives Refused. The name must match exactly, letter case included, as at login.
Change changePassword(const Connection &db, const QString &userName, const QString &oldPassword,
                      const QString &newPassword)
{
    bool failed = false;
    const std::optional<UserRow> user = named(db, userName, failed);
    if (failed)
        return Change::Failed;
    if (!user || !Passwords::sameText(user->userName, userName))
        return Change::Missing;
    if (!Passwords::matches(user->hash, oldPassword))
        return Change::Refused;
    const QByteArray hash = Passwords::hash(newPassword);
    if (hash.isEmpty())
        return Change::Failed;
    Transaction transaction(db);
    if (!transaction.isActive())
        return Change::Failed;
    // Clearing MustChange ends the obligation set by a temporary password; left at 1, the next
    // login would ask for a change again.
    const Change change = ofRows(Sql::update(
        db, User::Table, {{User::Hash, QString::fromLatin1(hash)}, {User::MustChange, 0}},
        {User::Code, user->code}));
    if (change != Change::Done)
        return change;
    // The event carries no before or after, as the columns changed are the hash and the flag that
    // goes with it. The person is named explicitly instead of being taken from the current login.
    if (!Trail::record(
            db, {Trail::Kind::PasswordChange, User::Table, QString::number(user->code), {}, {}},
            user->userName) ||
        !transaction.commit())
        return Change::Failed;
    return Change::Done;
}

// Makes no check of the current person's rights, because it serves when no administrator can log
// in. One set of values repairs an existing user or creates a missing one: role, activity,
// lock-out and password are all set, whatever they were.
Change resetAdministrator(const Connection &db, const QString &userName,
                          const QString &temporaryPassword)
{
    const QByteArray hash = Passwords::hash(temporaryPassword);
    if (hash.isEmpty() || !db.isOpen())
        return Change::Failed;
    Transaction transaction(db);
    bool failed = false;
    const std::optional<UserRow> user = named(db, userName, failed);
    if (failed)
        return Change::Failed;
    const Sql::Values values{{User::Hash, QString::fromLatin1(hash)},
                             {User::Role, People::roleName(Role::Administrator)},
                             {User::Active, 1},
                             {User::FailedAttempts, 0},
                             {User::LockedUntil, QVariant()},
                             {User::MustChange, 1}};
    qint64 code = user ? user->code : -1;
    if (user) {
        if (Sql::update(db, User::Table, values, {User::Code, user->code}) < 0)
            return Change::Failed;
    } else {
        // A new row needs the name, full name and creation time as well. For an existing user
        // these are left out of the update, so the stored spelling of the name and the full name
        // survive.
        Sql::Values added = values;
        added.append({User::Name, userName});
        added.append({User::FullName, userName});
        added.append({User::CreatedAt, nowText()});
        code = Sql::insert(db, User::Table, added);
        if (code < 0)
            return Change::Failed;
    }
    // The hash is dropped and the name put first, so that the event says who was reset. `code`
    // holds the existing user's code or the one just inserted, which makes the event's key right
    // in both cases.
    Sql::Values shown = withoutHash(values);
    shown.prepend({User::Name, userName});
    if (!Trail::record(db, {user ? Trail::Kind::UserChange : Trail::Kind::Insertion,
                            User::Table,
                            QString::number(code),
                            {},
                            Trail::json(shown)}))
        return Change::Failed;
    return transaction.commit() ? Change::Done : Change::Failed;
}

// Reads PostgreSQL's catalogues: true when current_user is a superuser or when the owner of the
// current database (datdba) has that name. A failed query or a missing row gives false.
bool ownsTheServerDatabase(const Connection &db)
{
    Query query(db, QStringLiteral("SELECT (SELECT rolsuper FROM pg_roles WHERE rolname = "
                                   "current_user) OR pg_get_userbyid(datdba) = current_user AS "
                                   "allowed FROM pg_database WHERE datname = current_database()"));
    return query.exec() && query.next() && query.value(QStringLiteral("allowed")).toBool();
}

int idleLockMinutes(const Connection &db)
{
    if (!db.isOpen())
        return -1;
    bool isNumber = false;
    const int minutes = ClinicData::value(db, ClinicKeys::IdleLockMinutes).toInt(&isNumber);
    // A setting that is missing, not a number or negative gives the default of 15. A stored 0 is
    // valid and is returned as 0, the choice never to lock.
    return isNumber && minutes >= 0 ? minutes : DefaultIdleLockMinutes;
}

Change setIdleLockMinutes(const Connection &db, int minutes)
{
    if (!Rights::check(Rights::Action::Users))
        return Change::Refused;
    // Out of range values are turned down before anything is written. The number is stored as
    // text, which idleLockMinutes() parses back.
    if (minutes < 0 || minutes > 999)
        return Change::Failed;
    return ClinicData::write(db, {{ClinicKeys::IdleLockMinutes, QString::number(minutes)}})
               ? Change::Done
               : Change::Failed;
}

int idleLockInForce(const Connection &db)
{
    if (activeCount(db) < 2)
        return 0;
    // Turns the -1 of a database that does not answer into 0, so callers get a number of minutes
    // that is never negative, with 0 meaning no lock.
    return std::max(idleLockMinutes(db), 0);
}

} // namespace Users
