#pragma once

#include "core/People.h"
#include "core/db/Database.h"
#include "core/stores/Outcome.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The people who log in (table Utenti), shared by every desk: a user name, the Argon2id hash
// of the password, the full name, the role, whether the person may log in, and the lock-out
// after wrong passwords, kept in the database so that every desk sees it.
struct UserRow
{
    qint64 code = 0;
    QString userName;
    QByteArray hash;
    QString fullName;
    Role role = Role::Administrator;
    bool active = true;
    QString createdAt;
    QString lastLogin;
    int failedAttempts = 0;
    QString lockedUntil;
    bool mustChangePassword = false;
};

namespace Users {

inline constexpr int AttemptsBeforeLockOut = 5;
inline constexpr int LockOutMinutes = 5;

enum class State {
    Found,      // the database holds at least one user
    None,       // it was read and holds none: only then is the program at its first start
    Unreadable, // the database did not answer
};
// `reason`, when given, receives the database's failure in Italian. The failure is reported
// (Failures) in either case.
State state(const Connection &db, QString *reason = nullptr);

enum class Kept {
    Kept,          // the person is now the database's first administrator
    AlreadyStored, // the database already held a user, which is left as it is
    Failed,        // the database could not be written (reported)
};
// The first administrator: the first start's choice, or a login taken over from an earlier
// database (Accesso) or a desk's settings file. Never written over another desk's choice.
Kept keepFirst(const Connection &db, const QString &userName, const QByteArray &hash);

struct Attempt
{
    enum Outcome {
        Accepted,
        Refused,    // wrong name or password, or a person who may not log in
        LockedOut,  // too many wrong passwords in a row: `minutesLeft` before the next try
        Unreadable, // the database did not answer (reported)
    } outcome = Refused;
    People::Person person;
    bool mustChangePassword = false;
    int minutesLeft = 0;
};
// Checks a login, exactly (letter case included), counting the wrong passwords of a known user:
// the fifth in a row locks that user out for LockOutMinutes on every desk.
Attempt logIn(const Connection &db, const QString &userName, const QString &password);

// The Italian text of a lock-out.
QString lockOutText(int minutesLeft);

// Every user, by user name.
std::vector<UserRow> all(const Connection &db);
int activeCount(const Connection &db);

// What became of a change to the users (each checked again against the current person's
// rights; a refusal is reported).
enum class Change {
    Done,
    Refused,   // the current person may not change users, or the old password was wrong
    NameTaken, // another user has that name (letter case aside)
    LastAdmin, // it would leave no active administrator
    Missing,   // no such user
    Failed,    // the database failed (reported)
};
Change add(const Connection &db, const QString &userName, const QString &fullName, Role role,
           const QString &temporaryPassword);
Change setRole(const Connection &db, qint64 code, Role role);
Change setActive(const Connection &db, qint64 code, bool active);
// A password that its owner must change at the next login.
Change setTemporaryPassword(const Connection &db, qint64 code, const QString &password);
// The person's own change: the old password, then the new one.
Change changePassword(const Connection &db, const QString &userName, const QString &oldPassword,
                      const QString &newPassword);

// The computer administrator's way back (see the command line): the user becomes an active
// administrator with a temporary password, created when missing.
Change resetAdministrator(const Connection &db, const QString &userName,
                          const QString &temporaryPassword);

inline constexpr int DefaultIdleLockMinutes = 15;
// The minutes without use after which an idle program locks itself, the clinic's setting
// (0: never); -1 when the database does not answer.
int idleLockMinutes(const Connection &db);
// The administrator's choice, 0 to 999 minutes.
Change setIdleLockMinutes(const Connection &db, int minutes);
// The minutes after which the program locks itself now: none (0) while the clinic has one
// active person, or when the clinic chose never.
int idleLockInForce(const Connection &db);

// On a server: whether the session's role owns the database or is a superuser there.
bool ownsTheServerDatabase(const Connection &db);

} // namespace Users
