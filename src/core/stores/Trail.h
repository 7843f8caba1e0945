#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// The trail of who did what (table RegistroEventi): one event per write, appended in the
// transaction of the write it records, never changed or removed by the program.
//
// The chain. Each event keeps `impronta_precedente`, the `impronta` of the event before it in
// the order of `codice` (64 zeros for the first), and `impronta`, the lowercase hexadecimal
// SHA-256 of these nine fields in this order:
//     impronta_precedente, quando, chi, postazione, azione, tabella, chiave, prima, dopo
// each written as its length in bytes of UTF-8 (decimal ASCII digits), a colon, its UTF-8 bytes
// and a line feed (0x0A); a missing value is written as empty text ("0:\n"). So for the first
// event the hashed bytes begin "64:0000…0000\n19:2027-01-04T09:30:00\n". Anyone can check the
// chain with a few lines of any language; `zampalog --verifica-registro` checks it here.
namespace Trail {

enum class Kind {
    Insertion,
    Change,
    Deletion,
    Voiding,
    CreditNote,
    StsSending,
    MailSending,
    Export,
    Copy,
    Restore,
    Login,
    LoginRefused,
    UserChange,
    RoleChange,
    PasswordChange,
};

// "inserimento", "modifica", "cancellazione", "annullo", "nota di credito", "invio STS",
// "invio e-mail", "esportazione", "copia", "ripristino", "accesso", "accesso negato",
// "cambio utente", "cambio ruolo", "cambio password".
QString kindName(Kind kind);
QStringList kindNames();

struct Event
{
    Kind kind = Kind::Insertion;
    QString table;
    QString key;
    // The columns before and after a change, as JSON text (json()); empty when not known.
    QString before;
    QString after;
};

// The values as one JSON object, in their order, as compact text.
QString json(const Sql::Values &values);

// Appends the event, by the person working (People::current()) at this desk, inside the
// caller's open transaction: the last event's hash is read under the transaction's write lock
// (on a server the events' table is locked until the commit), so that events written by two
// desks at once still form one chain. False after reporting the failure: the caller abandons
// its transaction, so that no write goes unrecorded.
// `who` names another than the person working (the one logging in).
bool record(const Connection &db, const Event &event, const QString &who = QString());

// The row's columns named in `columns` (their values ignored) as they are now: what a change
// or a deletion records as "before". Empty when there is no such row; nullopt after reporting a
// failure.
std::optional<Sql::Values> current(const Connection &db, const QString &table,
                                   const std::pair<QString, QVariant> &key,
                                   const Sql::Values &columns);
// The usual events of a store's write, recorded as record() does: a new row with its columns, a
// change with the columns that differ (before and after), a row removed with its columns.
bool inserted(const Connection &db, const QString &table, const QVariant &key,
              const Sql::Values &values);
bool changed(const Connection &db, const QString &table, const QVariant &key,
             const Sql::Values &before, const Sql::Values &after);
bool removed(const Connection &db, const QString &table, const QVariant &key,
             const Sql::Values &before);

// The events "Registro attività" lists: those of the days from `from` to `to`, both included,
// of one person, kind and table when given (empty: any), newest first, read by blocks.
struct Filter
{
    QDate from;
    QDate to;
    QString who;
    QString kind;
    QString table;
};
// The columns of each row: quando, chi, postazione, azione, tabella, chiave, prima, dopo.
std::unique_ptr<ListRows> list(const Filter &filter, const ListRows::Sizes &sizes = {});

// Sql::insert and Sql::update with their event, in one transaction (the caller's, when one is
// open): same results. A file's bytes (a QByteArray value) are left out of the event.
qint64 insert(const Connection &db, const QString &table, const Sql::Values &values);
int update(const Connection &db, const QString &table, const Sql::Values &values,
           const std::pair<QString, QVariant> &key);

// The hash of an event's fields, as described above.
QByteArray hashOf(const QStringList &fields);
inline constexpr int HashedFields = 9;

struct Check
{
    // False when the events could not be read (the failure was reported).
    bool read = false;
    bool whole = false;
    qint64 events = 0;
    // The first event where the chain breaks (its code), and why, in Italian.
    qint64 brokenAt = -1;
    QString why;
};

// Walks the whole chain in the order of the events' codes.
Check verify(const Connection &db);

} // namespace Trail
