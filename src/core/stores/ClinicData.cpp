#include "core/stores/ClinicData.h"

#include "core/Files.h"
#include "core/Settings.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClinicColumns.h"
#include "core/stores/Trail.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace ClinicData {

namespace {

// The parts of the data that go together: a part the database has is never mixed with a desk's.
struct Part
{
    std::vector<QLatin1StringView> keys;
};

const std::vector<Part> &parts()
{
    using namespace ClinicKeys;
    static const std::vector<Part> all = {
        {{Surname, Name, VatNumber, TaxCode, Address, PostCode, Town, Province, Phone, VatRate}},
        {{Regime, StampCharged}},
        {{AddedVatRates}},
        {{MailClinic, MailSubject, MailText}},
    };
    return all;
}

// Where each key lived in the settings file.
QString settingsKey(QLatin1StringView key)
{
    if (key.startsWith(QLatin1StringView("posta_")))
        return QStringLiteral("posta/") + key.mid(6);
    return QStringLiteral("studio/") + key;
}

QList<QLatin1StringView> everyKey()
{
    QList<QLatin1StringView> keys;
    for (const Part &part : parts())
        for (const QLatin1StringView key : part.keys)
            keys << key;
    keys << ClinicKeys::Progressive;
    return keys;
}

// What the desk's settings file still holds of the clinic's data, as the database keeps it.
Values settingsValues(const QSettings &settings)
{
    Values values;
    for (const QLatin1StringView key : everyKey()) {
        const QString name = settingsKey(key);
        if (!settings.contains(name))
            continue;
        const QVariant value = settings.value(name);
        values.insert(key, key == ClinicKeys::AddedVatRates
                               ? value.toStringList().join(QLatin1Char(';'))
                               : value.toString());
    }
    return values;
}

// The rows of the table, without a message; nothing when the database does not answer.
std::optional<Values> rows(const Connection &db)
{
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery query(db.database());
    if (!query.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                        .arg(ClinicColumns::Key, ClinicColumns::Value, ClinicColumns::Table)))
        return std::nullopt;
    Values values;
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1).toString());
    return values;
}

bool hasAny(const Values &values, const Part &part)
{
    return std::any_of(part.keys.cbegin(), part.keys.cend(),
                       [&values](QLatin1StringView key) { return values.contains(key); });
}

// What the database takes from the desk, and what of the desk's it leaves aside.
struct Settlement
{
    Values taken;
    Values replaced;
};

Settlement settle(const Values &stored, const Values &desk)
{
    Settlement result;
    for (const Part &part : parts()) {
        if (!hasAny(desk, part))
            continue;
        const bool kept = hasAny(stored, part);
        for (const QLatin1StringView key : part.keys) {
            if (!desk.contains(key))
                continue;
            const QString value = desk.value(key);
            if (!kept)
                result.taken.insert(key, value);
            else if (value != stored.value(key))
                result.replaced.insert(key, value);
        }
    }
    // A progressive once taken is never taken again: the larger one goes on.
    const QString key = ClinicKeys::Progressive;
    bool isNumber = false;
    const int desks = desk.value(key).toInt(&isNumber);
    if (isNumber && desks > stored.value(key).toInt())
        result.taken.insert(key, QString::number(desks));
    return result;
}

// Every part: the database's where it has one, else the desk's.
Values merged(const Values &stored, const Values &desk)
{
    Values values = stored;
    const Settlement settlement = settle(stored, desk);
    for (auto it = settlement.taken.cbegin(); it != settlement.taken.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// Writes the rows the database takes from the desk under the table's write lock, and reads the
// table again there. Nothing when the database could not be written; nothing is reported.
std::optional<Values> bringOver(const Connection &db, const Values &desk, Settlement *settlement)
{
    if (DatabaseFile::isReadOnly(db))
        return std::nullopt;
    QSqlDatabase database = db.database();
    const bool server = Engine::isServer(database);
    QSqlQuery query(database);
    if (!query.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return std::nullopt;
    const auto rollBack = [&database] {
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    };
    // On a server the lock keeps a second desk out until the first has committed; on the file
    // BEGIN IMMEDIATE does.
    if (server &&
        !query.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(ClinicColumns::Table)))
        return rollBack();
    const std::optional<Values> stored = rows(db);
    if (!stored)
        return rollBack();
    *settlement = settle(*stored, desk);
    Values values = *stored;
    for (auto it = settlement->taken.cbegin(); it != settlement->taken.cend(); ++it) {
        QSqlQuery write(database);
        write.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?) ON CONFLICT (%2) DO "
                                     "UPDATE SET %3 = excluded.%3")
                          .arg(ClinicColumns::Table, ClinicColumns::Key, ClinicColumns::Value));
        write.addBindValue(it.key());
        write.addBindValue(it.value());
        if (!write.exec())
            return rollBack();
        values.insert(it.key(), it.value());
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return rollBack();
    return values;
}

// Keeps the desk's values that the database did not take, under the moment they were left.
bool keepReplaced(const Values &replaced)
{
    if (replaced.isEmpty())
        return true;
    const QString path = replacedFile();
    if (!QFileInfo::exists(path) && !Files::createPrivate(path))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.endGroup();
    return Settings::saveOwnerOnly(file);
}

} // namespace

QString replacedFile()
{
    const auto settings = Settings::open();
    return QFileInfo(settings->fileName())
        .absoluteDir()
        .filePath(QStringLiteral("dati-studio-sostituiti.ini"));
}

Values read(const Connection &db)
{
    const std::optional<Values> stored = rows(db);
    const auto settings = Settings::open();
    const Values desk = settingsValues(*settings);
    if (desk.isEmpty())
        return stored.value_or(Values());
    // A database that does not answer leaves the desk with its own.
    if (!stored)
        return desk;
    // The database is written only when it takes something.
    Settlement settlement = settle(*stored, desk);
    std::optional<Values> values = *stored;
    if (!settlement.taken.isEmpty())
        values = bringOver(db, desk, &settlement);
    if (!values)
        return merged(*stored, desk);
    // The settings file sheds the keys only once what the database did not take is kept.
    if (keepReplaced(settlement.replaced)) {
        for (const QLatin1StringView key : everyKey())
            settings->remove(settingsKey(key));
        Settings::saveOwnerOnly(*settings);
    }
    return *values;
}

Values read()
{
    const Connection db;
    return read(db);
}

QString value(const Connection &db, const QString &key)
{
    if (!db.isOpen())
        return {};
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(ClinicColumns::Value, ClinicColumns::Table, ClinicColumns::Key));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

bool write(const Connection &db, const Values &values, const QStringList &removed)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    // The trail keeps each key's value before and after, as one change to the clinic's data.
    Sql::Values before;
    Sql::Values after;
    const auto noteChange = [&](const QString &key, const QString &value, bool isRemoved) {
        Query old(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                          .arg(ClinicColumns::Value, ClinicColumns::Table, ClinicColumns::Key));
        if (!old.bind(QStringLiteral(":key"), key).exec())
            return false;
        const QVariant was = old.next() ? old.value(ClinicColumns::Value) : QVariant();
        const QVariant is = isRemoved ? QVariant() : QVariant(value);
        if (was.toString() != is.toString() || was.isNull() != is.isNull()) {
            before.append({key, was});
            after.append({key, is});
        }
        return true;
    };
    for (const QString &key : removed) {
        if (!noteChange(key, {}, true))
            return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!noteChange(it.key(), it.value(), false))
            return false;
    }
    for (const QString &key : removed) {
        Query remove(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :key")
                             .arg(ClinicColumns::Table, ClinicColumns::Key));
        if (!remove.bind(QStringLiteral(":key"), key).exec())
            return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        Query set(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:key, :value) ON CONFLICT "
                                     "(%2) DO UPDATE SET %3 = excluded.%3")
                          .arg(ClinicColumns::Table, ClinicColumns::Key, ClinicColumns::Value));
        if (!set.bind(QStringLiteral(":key"), it.key())
                 .bind(QStringLiteral(":value"), it.value())
                 .exec())
            return false;
    }
    if (!before.isEmpty() &&
        !Trail::record(db, {Trail::Kind::Change, ClinicColumns::Table, QString(),
                            Trail::json(before), Trail::json(after)}))
        return false;
    return transaction.commit();
}

bool write(const Values &values, const QStringList &removed)
{
    const Connection db;
    return write(db, values, removed);
}

} // namespace ClinicData
