#include "core/stores/Companies.h"

#include "core/Surname.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClientColumns.h"

namespace Companies {

namespace {

QString condition()
{
    return Sql::matches(ClientColumns::Surname, QStringLiteral(":cognome")) +
           QStringLiteral(" AND (nome IS NULL OR nome = '')");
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
    Query query(db, QStringLiteral("SELECT Codice_cliente FROM Anagrafica WHERE ") + condition() +
                        QStringLiteral(" ORDER BY Codice_cliente LIMIT 1"));
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(name));
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok || !query.next())
        return std::nullopt;
    return Clients::byCode(db, query.value(ClientColumns::Code).toLongLong(), failed);
}

} // namespace Companies
