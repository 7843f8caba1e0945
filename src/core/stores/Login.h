#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QString>

// The login kept in the database (the table Accesso): the one user name and the hash of its
// password, one row shared by every desk. Nothing here shows a message: a database that cannot
// be read or written (a read-only folder, an older file not yet brought up to date) is told
// apart, so that the caller can fall back on the settings file.
struct StoredLogin
{
    QString userName;
    QByteArray hash;
};

namespace Login {

enum class Read {
    Found,      // the database holds a login
    None,       // it holds none yet
    Unreadable, // the database did not answer
};
Read read(const Connection &db, StoredLogin &login);
// Who works at the desk, for the rows that keep who added them: the login's user name, empty
// when the database holds none or does not answer.
QString userName(const Connection &db);

enum class Kept {
    Kept,          // the login is now the database's
    AlreadyStored, // the database already held one, which is left as it is
    Failed,        // the database could not be written
};
// Stores the login only when the database holds none: the first choice, or the take-over of a
// settings file's, is never written over another desk's.
Kept keepFirst(const Connection &db, const StoredLogin &login);

} // namespace Login
