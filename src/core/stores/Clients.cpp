/*
 * Looks up, lists and changes the clinic's clients. Single look-ups build a query, run it through
 * one shared reader and turn each row into a Client, while the long lists go through ListRows or
 * TextRows without building Client objects. Surnames pass through their storage form on every
 * write and name search. Each change runs in one transaction together with its trail entry, so
 * neither is committed without the other.
 */
#include "core/stores/Clients.h"

#include "core/Rights.h"
#include "core/Surname.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClientColumns.h"
#include "core/stores/Recalls.h"
#include "core/stores/Trail.h"

namespace Clients {

namespace Column = ClientColumns;

// The query must already stand on a row. Columns are read by name, so their order in the table
// does not matter, and the surname is left in its storage form.
Client fromRow(const Query &row)
{
    Client client;
    client.code = row.value(Column::Code).toLongLong();
    client.personType = row.text(Column::PersonType);
    client.surname = row.text(Column::Surname);
    client.firstName = row.text(Column::FirstName);
    client.city = row.text(Column::City);
    client.province = row.text(Column::Province);
    client.postCode = row.text(Column::PostCode);
    client.address = row.text(Column::Address);
    client.birthPlace = row.text(Column::BirthPlace);
    client.sex = row.text(Column::Sex);
    client.vatNumber = row.text(Column::VatNumber);
    client.taxCode = row.text(Column::TaxCode);
    client.homePhone = row.text(Column::HomePhone);
    client.otherPhone = row.text(Column::OtherPhone);
    client.mobilePhone = row.text(Column::MobilePhone);
    client.email = row.text(Column::Email);
    client.registeredBy = row.text(Column::RegisteredBy);
    client.registeredOn = row.text(Column::RegisteredOn);
    client.messageConsent = row.text(Column::MessageConsent);
    return client;
}

namespace {

// Every column but the code, in the order of the table, with the client's value.
Sql::Values columnValues(const Client &client)
{
    // The message consent is left out as well as the code, because insert and update add it under
    // different conditions. Converting the surname here covers both of them.
    return {
        {Column::PersonType, client.personType},
        {Column::Surname, Surname::toStorage(client.surname)},
        {Column::FirstName, client.firstName},
        {Column::City, client.city},
        {Column::Province, client.province},
        {Column::PostCode, client.postCode},
        {Column::Address, client.address},
        {Column::BirthPlace, client.birthPlace},
        {Column::Sex, client.sex},
        {Column::VatNumber, client.vatNumber},
        {Column::TaxCode, client.taxCode},
        {Column::HomePhone, client.homePhone},
        {Column::OtherPhone, client.otherPhone},
        {Column::MobilePhone, client.mobilePhone},
        {Column::Email, client.email},
        {Column::RegisteredBy, client.registeredBy},
        {Column::RegisteredOn, client.registeredOn},
    };
}

// Runs the look-up and reads at most `limit` clients (0: all of them).
QList<Client> run(Query &query, bool *failed, qsizetype limit = 0)
{
    // The flag is set either way, so the caller need not initialise it. The list is empty both on
    // failure and when nothing matches.
    QList<Client> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    // The limit is tested before next(), so with a limit of 1 the query is not advanced again
    // after the first client.
    while ((limit == 0 || found.size() < limit) && query.next())
        found.append(fromRow(query));
    return found;
}

std::optional<Client> first(Query &query, bool *failed)
{
    const QList<Client> found = run(query, failed, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Without a first name the condition is dropped altogether, while an empty first name still takes
// part in the match. The tail goes after the ORDER BY, which is where a LIMIT has to stand.
Query nameQuery(const Connection &db, const QString &surname,
                const std::optional<QString> &firstName, const QString &tail)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(Column::Table) +
                  Sql::matches(Column::Surname, QStringLiteral(":cognome"));
    if (firstName)
        sql += QStringLiteral(" AND ") + Sql::matches(Column::FirstName, QStringLiteral(":nome"));
    // Ordering by code makes a LIMIT 1 pick the lowest code among clients with the same name.
    Query query(db, sql + QStringLiteral(" ORDER BY %1").arg(Column::Code) + tail);
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(surname));
    // Bound under the same condition that put :nome in the text, so placeholders and bound values
    // stay in step.
    if (firstName)
        query.bindMatch(QStringLiteral(":nome"), *firstName);
    return query;
}

} // namespace

std::optional<Client> byName(const Connection &db, const QString &surname, const QString &firstName,
                             bool *failed)
{
    Query query = nameQuery(db, surname, firstName, QStringLiteral(" LIMIT 1"));
    return first(query, failed);
}

std::optional<Client> bySurname(const Connection &db, const QString &surname, bool *failed)
{
    // Passes nullopt rather than an empty string, so that clients with any first name match.
    Query query = nameQuery(db, surname, std::nullopt, QStringLiteral(" LIMIT 1"));
    return first(query, failed);
}

std::unique_ptr<ListRows> byNameRows(const QString &surname, const QString &firstName,
                                     const ListRows::Sizes &sizes)
{
    ListQuery query{
        Column::Table, {Column::Code, Column::Surname, Column::FirstName}, {Column::Code}};
    // The converters follow the order of the columns above: the first is for the code, the second
    // for the surname, turned back from its storage form. The first name has none.
    query.texts = {
        [](const QVariant &code) { return QString::number(code.toLongLong()); },
        [](const QVariant &stored) {
            return Surname::fromStorage(stored.isNull() ? QString() : stored.toString());
        },
    };
    // The same conditions as in nameQuery, but given as text and values because ListRows runs the
    // query itself. The placeholder names here must match those passed to matchValues below.
    query.where = Sql::matches(Column::Surname, QStringLiteral(":cognome")) +
                  QStringLiteral(" AND ") +
                  Sql::matches(Column::FirstName, QStringLiteral(":nome"));
    const bool server = Engine::isServer();
    query.values =
        Sql::matchValues(QStringLiteral(":cognome"), Surname::toStorage(surname), server) +
        Sql::matchValues(QStringLiteral(":nome"), firstName, server);
    return ListRows::open(query, sizes);
}

std::optional<Client> byCode(const Connection &db, qint64 code, bool *failed)
{
    Query query(
        db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :code").arg(Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), code);
    return first(query, failed);
}

std::optional<Client> byCode(const Connection &db, const QString &code, bool *failed)
{
    // Spaces around the number are accepted: " 42 " looks up client 42, while "42a" or an empty
    // text ends here without a query. The flag is then cleared, since this is "nothing found" and
    // not a failure.
    bool number = false;
    const qint64 value = code.trimmed().toLongLong(&number);
    if (!number) {
        if (failed)
            *failed = false;
        return std::nullopt;
    }
    return byCode(db, value, failed);
}

qint64 insert(const Connection &db, const Client &client)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    // A new row takes the consent even when it is empty, unlike update, which has a stored one to
    // preserve.
    Sql::Values values = columnValues(client);
    values.append({Column::MessageConsent, client.messageConsent});
    const qint64 code = Sql::insert(db, Column::Table, values);
    // The order matters: the trail entry needs the new code, and the commit comes last, so a
    // failed row or trail entry is not committed.
    if (code < 0 || !Trail::inserted(db, Column::Table, code, values) || !transaction.commit())
        return -1;
    return code;
}

Outcome update(const Connection &db, const Client &client)
{
    Transaction transaction(db);
    if (!transaction.isActive())
        return Outcome::Failed;
    // Apart from the consent, each listed column is overwritten, empty fields included. A caller
    // changing one field should therefore start from the client as read, or the others are
    // blanked.
    Sql::Values values = columnValues(client);
    if (!client.messageConsent.isEmpty())
        values.append({Column::MessageConsent, client.messageConsent});
    // Has to be read before the UPDATE, inside the same transaction, or the trail would get the
    // new values as the old ones.
    const std::optional<Sql::Values> before =
        Trail::current(db, Column::Table, {Column::Code, client.code}, values);
    if (!before)
        return Outcome::Failed;
    const Outcome updated =
        outcomeOfRows(Sql::update(db, Column::Table, values, {Column::Code, client.code}));
    // Any outcome other than Done leaves here before the trail is written, so no change is
    // recorded for a row that was not updated.
    if (updated != Outcome::Done)
        return updated;
    if (!Trail::changed(db, Column::Table, client.code, *before, values) || !transaction.commit())
        return Outcome::Failed;
    return Outcome::Done;
}

Outcome remove(const Connection &db, qint64 code)
{
    // The right is checked before the transaction opens, so a refusal touches nothing in the
    // database; the caller sees it as Failed.
    if (!Rights::check(Rights::Action::DeleteClient))
        return Outcome::Failed;
    Transaction transaction(db);
    if (!transaction.isActive())
        return Outcome::Failed;
    // The row's values are taken while it still exists, for the trail entry written after the
    // DELETE. The empty client only supplies the list of columns.
    const std::optional<Sql::Values> before =
        Trail::current(db, Column::Table, {Column::Code, code}, columnValues({}));
    if (!before)
        return Outcome::Failed;
    Query query(db,
                QStringLiteral("DELETE FROM %1 WHERE %2 = :code").arg(Column::Table, Column::Code));
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec())
        return Outcome::Failed;
    // No row with that code, for example because another desk deleted it first: recalls and trail
    // are left alone.
    if (query.numRowsAffected() == 0)
        return Outcome::Missing;
    // The client's other rows stay, but no notice may go to an owner who is gone.
    if (!Recalls::cancelOpenOfOwner(db, code) ||
        !Trail::removed(db, Column::Table, code, *before) || !transaction.commit())
        return Outcome::Failed;
    return Outcome::Done;
}

// Both whole-list readers below take their columns from here, so a column inserted in the middle
// shifts the position of those after it in both. The list is built once, and the returned
// reference stays valid.
const QStringList &wholeListColumns()
{
    static const QStringList columns = {
        Column::Code,         Column::Surname,  Column::FirstName, Column::City,
        Column::Province,     Column::PostCode, Column::Address,   Column::HomePhone,
        Column::MobilePhone,  Column::Email,    Column::VatNumber, Column::TaxCode,
        Column::RegisteredBy,
    };
    return columns;
}

TextRows wholeListRows(const Connection &db, bool *failed)
{
    TextRows rows;
    const bool ok = Sql::textRows(db,
                                  QStringLiteral("SELECT * FROM %1 order by %2, %3")
                                      .arg(Column::Table, Column::Surname, Column::Code),
                                  wholeListColumns(), rows);
    if (failed)
        *failed = !ok;
    // Drops whatever was read before the failure, so a partial register is not taken for the whole
    // one.
    if (!ok)
        rows.clear();
    return rows;
}

std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes)
{
    // Sorted by the same two keys as wholeListRows; the code settles the order of clients who
    // share a surname.
    return ListRows::open({Column::Table, wholeListColumns(), {Column::Surname, Column::Code}},
                          sizes);
}

} // namespace Clients
