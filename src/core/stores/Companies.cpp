/*
 * Looks up clients by surname among those whose first name is NULL or empty. Both lookups filter
 * with the same condition(), so the list and the single result follow one rule, and both pass the
 * name through Surname::toStorage before matching. One opens rows for a list screen; the other
 * picks a single code and loads the full client through Clients.
 */
#include "core/stores/Companies.h"

#include "core/Surname.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClientColumns.h"

namespace Companies {

namespace {

// Whoever uses this text must supply the values for :cognome, the only placeholder named here.
QString condition()
{
    return Sql::matches(ClientColumns::Surname, QStringLiteral(":cognome")) +
           QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(ClientColumns::FirstName);
}

} // namespace

std::unique_ptr<ListRows> byNameRows(const QString &name, const ListRows::Sizes &sizes)
{
    ListQuery query{ClientColumns::Table,
                    {ClientColumns::Code, ClientColumns::Surname, ClientColumns::FirstName},
                    {ClientColumns::Code}};
    query.texts = {
        [](const QVariant &code) { return QString::number(code.toLongLong()); },
        [](const QVariant &stored) {
            return Surname::fromStorage(stored.isNull() ? QString() : stored.toString());
        },
    };
    query.where = condition();
    query.values =
        Sql::matchValues(QStringLiteral(":cognome"), Surname::toStorage(name), Engine::isServer());
    return ListRows::open(query, sizes);
}

std::optional<Client> first(const Connection &db, const QString &name, bool *failed)
{
    Query query(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1")
                        .arg(ClientColumns::Code, ClientColumns::Table, condition()));
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(name));
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    // No match also ends here, with `failed` already set to false.
    if (!ok || !query.next())
        return std::nullopt;
    return Clients::byCode(db, query.value(ClientColumns::Code).toLongLong(), failed);
}

} // namespace Companies
