/*
 * Reads the single login row and inserts it when there is none, through a plain QSqlQuery on the
 * caller's connection, with read() and keepFirst() returning a failure as an enum value.
 */
#include "core/stores/Login.h"

#include "core/db/columns/LoginColumns.h"

#include <QSqlQuery>

namespace Login {

Read read(const Connection &db, StoredLogin &login)
{
    if (!db.isOpen())
        return Read::Unreadable;
    QSqlQuery query(db.database());
    if (!query.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = 1")
                        .arg(LoginColumns::User, LoginColumns::Hash, LoginColumns::Table,
                             LoginColumns::Row)))
        return Read::Unreadable;
    if (!query.next())
        return Read::None;
    // The caller's struct is written only on this path, so after None or Unreadable it keeps what
    // it held before.
    login.userName = query.value(0).toString();
    login.hash = query.value(1).toString().toLatin1();
    return Read::Found;
}

QString userName(const Connection &db)
{
    StoredLogin login;
    return read(db, login) == Read::Found ? login.userName : QString();
}

Kept keepFirst(const Connection &db, const StoredLogin &login)
{
    if (!db.isOpen())
        return Kept::Failed;
    QSqlQuery query(db.database());
    // The key is the constant 1, so a second insert conflicts with the first and changes nothing;
    // the database settles a race between two desks without an earlier read.
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, ?, ?) ON CONFLICT (%2) DO "
                       "NOTHING")
            .arg(LoginColumns::Table, LoginColumns::Row, LoginColumns::User, LoginColumns::Hash));
    query.addBindValue(login.userName);
    query.addBindValue(QString::fromLatin1(login.hash));
    if (!query.exec())
        return Kept::Failed;
    // A conflict is no error here: exec() succeeds with 0 rows affected, and that means
    // AlreadyStored.
    return query.numRowsAffected() > 0 ? Kept::Kept : Kept::AlreadyStored;
}

} // namespace Login
