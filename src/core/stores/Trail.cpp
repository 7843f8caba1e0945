/*
 * Keeps the trail of events as a chain: each event stores the SHA-256 of its own fields together
 * with the hash of the event before it. record appends to the chain, and verify walks it from the
 * start, working out each hash again. The insert and update here wrap a write to another table and
 * its event in one transaction, while inserted, changed and removed only add the event to the
 * caller's. current reads the old values that changed compares with the new ones. Both record and
 * verify must list the fields in the same order, or the hashes no longer agree.
 */
#include "core/stores/Trail.h"

#include "core/Clock.h"
#include "core/People.h"
#include "core/db/Engine.h"
#include "core/db/columns/EventColumns.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTimeZone>

#include <algorithm>

namespace Trail {

namespace {

namespace Column = EventColumns;

// UTC with no zone mark and a fixed width, so that text order is time order, as the day filter of
// list needs.
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// Stands in the place of the previous hash for the first event, as long as a SHA-256 in
// hexadecimal; record and verify must both start from it.
const QString FirstPrevious = QString(64, QLatin1Char('0'));

// Asked of the system once and kept for the life of the program.
const QString &deskName()
{
    static const QString name = QSysInfo::machineHostName();
    return name;
}

} // namespace

// The text itself is stored and hashed. Rewording one leaves old events verifiable, since verify
// reads the stored text, but a filter by the new wording no longer finds them.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Insertion:
        return QStringLiteral("inserimento");
    case Kind::Change:
        return QStringLiteral("modifica");
    case Kind::Deletion:
        return QStringLiteral("cancellazione");
    case Kind::Voiding:
        return QStringLiteral("annullo");
    case Kind::CreditNote:
        return QStringLiteral("nota di credito");
    case Kind::StsSending:
        return QStringLiteral("invio STS");
    case Kind::MailSending:
        return QStringLiteral("invio e-mail");
    case Kind::Export:
        return QStringLiteral("esportazione");
    case Kind::Copy:
        return QStringLiteral("copia");
    case Kind::Restore:
        return QStringLiteral("ripristino");
    case Kind::Login:
        return QStringLiteral("accesso");
    case Kind::LoginRefused:
        return QStringLiteral("accesso negato");
    case Kind::UserChange:
        return QStringLiteral("cambio utente");
    case Kind::RoleChange:
        return QStringLiteral("cambio ruolo");
    case Kind::PasswordChange:
        return QStringLiteral("cambio password");
    }
    return {};
}

QStringList kindNames()
{
    QStringList names;
    // Counts on the kinds being numbered without gaps from 0 with PasswordChange last; a kind
    // added after it needs this bound moved.
    for (int kind = 0; kind <= static_cast<int>(Kind::PasswordChange); ++kind)
        names << kindName(static_cast<Kind>(kind));
    return names;
}

// QJsonObject sorts by name, so the text does not follow the order of `values`, and a name given
// twice keeps its last value.
QString json(const Sql::Values &values)
{
    QJsonObject object;
    for (const auto &[name, value] : values)
        object.insert(name, QJsonValue::fromVariant(value));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Each field goes in as its length in UTF-8 bytes, a colon, the bytes and a line end. The length
// keeps the borders between fields: "ab", "c" is hashed as 2:ab 1:c and "a", "bc" as 1:a 2:bc,
// though the joined letters are the same.
QByteArray hashOf(const QStringList &fields)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &field : fields) {
        const QByteArray bytes = field.toUtf8();
        hash.addData(QByteArray::number(bytes.size()));
        hash.addData(QByteArrayView(":"));
        hash.addData(bytes);
        hash.addData(QByteArrayView("\n"));
    }
    return hash.result().toHex();
}

// To be called inside the caller's transaction. On a server the table lock lasts until that
// transaction ends, so a second writer waits before reading the last hash; otherwise two events
// could follow the same one and the chain would fork. An empty `who` means the current user.
bool record(const Connection &db, const Event &event, const QString &who)
{
    // On a file the caller's BEGIN IMMEDIATE already holds every other writer off.
    if (Engine::isServer(db.database()) &&
        !Engine::execute(db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Column::Table)))
        return false;
    Query last(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                       .arg(Column::Hash, Column::Table, Column::Code));
    if (!last.exec())
        return false;
    const QString previous = last.next() ? last.text(Column::Hash) : FirstPrevious;
    const QString when = Clock::now().toTimeZone(QTimeZone::utc()).toString(TimeFormat);
    // The order is part of the hash and must stay that of verify. The insert below takes its
    // values from this list by position, so what is stored is exactly what was hashed.
    const QStringList fields{previous,
                             when,
                             who.isEmpty() ? People::current().userName : who,
                             deskName(),
                             kindName(event.kind),
                             event.table,
                             event.key,
                             event.before,
                             event.after};
    return Sql::insert(db, Column::Table,
                       {{Column::When, fields[1]},
                        {Column::Who, fields[2]},
                        {Column::Desk, fields[3]},
                        {Column::Kind, fields[4]},
                        {Column::TableName, fields[5]},
                        {Column::Key, fields[6]},
                        {Column::Before, fields[7]},
                        {Column::After, fields[8]},
                        {Column::PreviousHash, previous},
                        {Column::Hash, QString::fromLatin1(hashOf(fields))}}) >= 0;
}

// Only the names in `columns` are used, not their values. There are three results: nothing after a
// failure, an empty list when no row has the key, otherwise the stored values under the same
// names.
std::optional<Sql::Values> current(const Connection &db, const QString &table,
                                   const std::pair<QString, QVariant> &key,
                                   const Sql::Values &columns)
{
    QStringList names;
    for (const auto &column : columns)
        names << Engine::quoted(db, column.first);
    Query query(db,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                    .arg(names.join(QStringLiteral(", ")), table, Engine::quoted(db, key.first)));
    query.bind(QStringLiteral(":key"), key.second);
    if (!query.exec())
        return std::nullopt;
    Sql::Values values;
    if (!query.next())
        return values;
    // Read by position, since the SELECT lists the names in the order of `columns`.
    for (qsizetype i = 0; i < columns.size(); ++i)
        values.append({columns[i].first, query.raw().value(static_cast<int>(i))});
    return values;
}

bool inserted(const Connection &db, const QString &table, const QVariant &key,
              const Sql::Values &values)
{
    return record(db, {Kind::Insertion, table, key.toString(), {}, json(values)});
}

// Only the columns that differ reach the event: with name "Rex" unchanged and weight from 10 to
// 12, it holds {"weight":10} and {"weight":12}. A column missing from `before` counts as null.
// When nothing differs the event is still recorded, with two empty objects.
bool changed(const Connection &db, const QString &table, const QVariant &key,
             const Sql::Values &before, const Sql::Values &after)
{
    Sql::Values was;
    Sql::Values is;
    for (const auto &column : after) {
        const QString &name = column.first;
        const auto old = std::find_if(before.cbegin(), before.cend(),
                                      [&name](const auto &other) { return other.first == name; });
        const QVariant oldValue = old == before.cend() ? QVariant() : old->second;
        // A NULL read back from a server is a null value of the column's type, whose text is
        // "0" for a number: compared as no text, like the NULL about to be written.
        const auto text = [](const QVariant &value) {
            return value.isNull() ? QString() : value.toString();
        };
        // Null and empty text are equal here, so a NULL replaced by an empty text is not listed as
        // a change.
        if (text(oldValue) == text(column.second))
            continue;
        was.append({name, oldValue});
        is.append(column);
    }
    return record(db, {Kind::Change, table, key.toString(), json(was), json(is)});
}

// The caller reads `before` ahead of deleting, as the event is built only from what it is given.
bool removed(const Connection &db, const QString &table, const QVariant &key,
             const Sql::Values &before)
{
    return record(db, {Kind::Deletion, table, key.toString(), json(before), {}});
}

namespace {

// Leaves binary values out of what the event shows; the row itself is still written with them.
Sql::Values withoutBytes(const Sql::Values &values)
{
    Sql::Values kept;
    for (const auto &value : values) {
        if (value.second.metaType() != QMetaType::fromType<QByteArray>())
            kept.append(value);
    }
    return kept;
}

} // namespace

qint64 insert(const Connection &db, const QString &table, const Sql::Values &values)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 code = Sql::insert(db, table, values);
    // The event needs the code just given, and the commit comes last, so a failed event also gives
    // up the row.
    if (code < 0 || !inserted(db, table, code, withoutBytes(values)) || !transaction.commit())
        return -1;
    return code;
}

int update(const Connection &db, const QString &table, const Sql::Values &values,
           const std::pair<QString, QVariant> &key)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const Sql::Values shown = withoutBytes(values);
    // Read before the update and in the same transaction, as afterwards the old values are gone.
    // Only the first row found is read, so the key has to name a single row.
    const std::optional<Sql::Values> before = current(db, table, key, shown);
    if (!before)
        return -1;
    const int rows = Sql::update(db, table, values, key);
    if (rows < 0)
        return -1;
    // When no row has the key there is no event, and the result is 0 rather than -1.
    if (rows > 0 && !changed(db, table, key.second, *before, shown))
        return -1;
    return transaction.commit() ? rows : -1;
}

std::unique_ptr<ListRows> list(const Filter &filter, const ListRows::Sizes &sizes)
{
    // The times are kept as UTC text; the days asked for are this computer's.
    const auto utcText = [](const QDate &day) {
        // Takes the day's local midnight to UTC: with clocks two hours ahead, 10 July 2024 begins
        // at "2024-07-09T22:00:00".
        return QDateTime(day, QTime(0, 0)).toUTC().toString(TimeFormat);
    };
    // The end is the midnight after the last day and is itself excluded, so the whole of
    // `filter.to` is included.
    QStringList where{QStringLiteral("%1 >= :from AND %1 < :to").arg(Column::When)};
    QList<std::pair<QString, QVariant>> values{
        {QStringLiteral(":from"), utcText(filter.from)},
        {QStringLiteral(":to"), utcText(filter.to.addDays(1))}};
    // An empty value adds no condition. The placeholder takes the column's name, which keeps the
    // three filters apart.
    const auto exactly = [&](QLatin1StringView column, const QString &value) {
        if (value.isEmpty())
            return;
        const QString placeholder = QLatin1Char(':') + column;
        where << QStringLiteral("%1 = %2").arg(column, placeholder);
        values.append({placeholder, value});
    };
    exactly(Column::Who, filter.who);
    exactly(Column::Kind, filter.kind);
    exactly(Column::TableName, filter.table);
    ListQuery query{Column::Table,
                    {Column::When, Column::Who, Column::Desk, Column::Kind, Column::TableName,
                     Column::Key, Column::Before, Column::After},
                    {Column::Code}};
    query.texts.emplace_back([](const QVariant &value) {
        QDateTime when = QDateTime::fromString(value.toString(), TimeFormat);
        // Only declares that the time read is UTC, without moving its digits; the conversion to
        // local time comes after.
        when.setTimeZone(QTimeZone::utc());
        return when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    });
    // One text for each of the seven columns after the time; the bound has to follow the list of
    // columns above.
    for (int column = 1; column < 8; ++column)
        query.texts.emplace_back([](const QVariant &value) { return value.toString(); });
    query.where = where.join(QStringLiteral(" AND "));
    query.values = values;
    return ListRows::open(query, sizes);
}

// Stops at the first broken event and gives its code; `events` then counts the good ones before
// it. `read` stays false when the query fails, and `whole` is set only after the last event, so an
// empty trail is whole with no events.
Check verify(const Connection &db)
{
    Check check;
    // The first call fills %1 to %9 and the second goes on from the lowest left, %10 to %12.
    Query events(db, QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 FROM %12 "
                                    "ORDER BY %1")
                         .arg(Column::Code, Column::PreviousHash, Column::When, Column::Who,
                              Column::Desk, Column::Kind, Column::TableName, Column::Key,
                              Column::Before)
                         .arg(Column::After, Column::Hash, Column::Table));
    if (!events.exec())
        return check;
    check.read = true;
    QString previous = FirstPrevious;
    while (events.next()) {
        const qint64 code = events.value(Column::Code).toLongLong();
        const QStringList fields{events.text(Column::PreviousHash), events.text(Column::When),
                                 events.text(Column::Who),          events.text(Column::Desk),
                                 events.text(Column::Kind),         events.text(Column::TableName),
                                 events.text(Column::Key),          events.text(Column::Before),
                                 events.text(Column::After)};
        // Checks the link before the event's own data. If the fifth of six events is removed, the
        // sixth still holds the fifth's hash while `previous` holds the fourth's, and the break is
        // reported at the sixth.
        if (fields.first() != previous) {
            check.brokenAt = code;
            check.why = QStringLiteral("l'impronta dell'evento precedente non corrisponde (un "
                                       "evento prima di questo è stato tolto o cambiato)");
            return check;
        }
        // The stored hash serves twice: it is compared with the one worked out from the fields,
        // then becomes what the next event must point to.
        previous = events.text(Column::Hash);
        if (QString::fromLatin1(hashOf(fields)) != previous) {
            check.brokenAt = code;
            check.why = QStringLiteral("l'impronta non corrisponde ai dati dell'evento (l'evento "
                                       "è stato cambiato)");
            return check;
        }
        ++check.events;
    }
    check.whole = true;
    return check;
}

} // namespace Trail
