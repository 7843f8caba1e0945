#include "core/stores/Login.h"

#include <QSqlQuery>

namespace Login {

Read read(const Connection &db, StoredLogin &login)
{
    if (!db.isOpen())
        return Read::Unreadable;
    QSqlQuery query(db.database());
    if (!query.exec(QStringLiteral("SELECT utente, hash FROM accesso WHERE riga = 1")))
        return Read::Unreadable;
    if (!query.next())
        return Read::None;
    login.userName = query.value(0).toString();
    login.hash = query.value(1).toString().toLatin1();
    return Read::Found;
}

Kept keepFirst(const Connection &db, const StoredLogin &login)
{
    if (!db.isOpen())
        return Kept::Failed;
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("INSERT INTO accesso (riga, utente, hash) VALUES (1, ?, ?) ON "
                                 "CONFLICT (riga) DO NOTHING"));
    query.addBindValue(login.userName);
    query.addBindValue(QString::fromLatin1(login.hash));
    if (!query.exec())
        return Kept::Failed;
    return query.numRowsAffected() > 0 ? Kept::Kept : Kept::AlreadyStored;
}

} // namespace Login
