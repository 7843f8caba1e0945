#include "core/stores/Clients.h"

#include "core/Surname.h"
#include "core/db/Engine.h"
#include "core/db/columns/ClientColumns.h"

namespace Clients {

Client fromRow(const Query &row)
{
    const auto text = [&row](const char *column) { return row.text(QString::fromLatin1(column)); };
    Client client;
    client.code = row.value(ClientColumns::Code).toLongLong();
    client.personType = text("tipo_persona");
    client.surname = text("cognome");
    client.firstName = text("nome");
    client.city = text("citta");
    client.province = text("provincia");
    client.postCode = text("cap");
    client.address = text("indirizzo");
    client.birthPlace = text("nato_a");
    client.sex = text("sesso");
    client.vatNumber = text("partita_iva");
    client.taxCode = text("codice_fiscale");
    client.homePhone = text("tel_abitazione");
    client.otherPhone = text("tel_secondario");
    client.mobilePhone = text("tel_cellulare");
    client.email = text("e_mail");
    client.registeredBy = text("registrato_da");
    client.registeredOn = text("registrato_il");
    return client;
}

namespace {

// Every column but the code, in the order of the table, with the client's value.
Sql::Values columnValues(const Client &client)
{
    return {
        {ClientColumns::PersonType, client.personType},
        {ClientColumns::Surname, Surname::toStorage(client.surname)},
        {ClientColumns::FirstName, client.firstName},
        {ClientColumns::City, client.city},
        {ClientColumns::Province, client.province},
        {ClientColumns::PostCode, client.postCode},
        {ClientColumns::Address, client.address},
        {ClientColumns::BirthPlace, client.birthPlace},
        {ClientColumns::Sex, client.sex},
        {ClientColumns::VatNumber, client.vatNumber},
        {ClientColumns::TaxCode, client.taxCode},
        {ClientColumns::HomePhone, client.homePhone},
        {ClientColumns::OtherPhone, client.otherPhone},
        {ClientColumns::MobilePhone, client.mobilePhone},
        {ClientColumns::Email, client.email},
        {ClientColumns::RegisteredBy, client.registeredBy},
        {ClientColumns::RegisteredOn, client.registeredOn},
    };
}

// Runs the look-up and reads at most `limit` clients (0: all of them).
QList<Client> run(Query &query, bool *failed, qsizetype limit = 0)
{
    QList<Client> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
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

Query nameQuery(const Connection &db, const QString &surname,
                const std::optional<QString> &firstName, const QString &tail)
{
    QString sql = QStringLiteral("SELECT * FROM Anagrafica WHERE ") +
                  Sql::matches(ClientColumns::Surname, QStringLiteral(":cognome"));
    if (firstName)
        sql += QStringLiteral(" AND ") +
               Sql::matches(ClientColumns::FirstName, QStringLiteral(":nome"));
    Query query(db, sql + QStringLiteral(" ORDER BY Codice_cliente") + tail);
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(surname));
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
    Query query = nameQuery(db, surname, std::nullopt, QStringLiteral(" LIMIT 1"));
    return first(query, failed);
}

std::unique_ptr<ListRows> byNameRows(const QString &surname, const QString &firstName,
                                     const ListRows::Sizes &sizes)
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
    query.where = Sql::matches(ClientColumns::Surname, QStringLiteral(":cognome")) +
                  QStringLiteral(" AND ") +
                  Sql::matches(ClientColumns::FirstName, QStringLiteral(":nome"));
    const bool server = Engine::isServer();
    query.values =
        Sql::matchValues(QStringLiteral(":cognome"), Surname::toStorage(surname), server) +
        Sql::matchValues(QStringLiteral(":nome"), firstName, server);
    return ListRows::open(query, sizes);
}

std::optional<Client> byCode(const Connection &db, qint64 code, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Anagrafica WHERE Codice_cliente = :code"));
    query.bind(QStringLiteral(":code"), code);
    return first(query, failed);
}

std::optional<Client> byCode(const Connection &db, const QString &code, bool *failed)
{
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
    return Sql::insert(db, ClientColumns::Table, columnValues(client));
}

Outcome update(const Connection &db, const Client &client)
{
    const Sql::Values values = columnValues(client);
    QStringList assignments;
    for (const auto &[column, value] : values)
        assignments << QStringLiteral("%1 = :%1").arg(column);
    Query query(db, QStringLiteral("UPDATE Anagrafica SET %1 WHERE Codice_cliente = :code")
                        .arg(assignments.join(QStringLiteral(", "))));
    for (const auto &[column, value] : values)
        query.bind(QLatin1Char(':') + column, value);
    query.bind(QStringLiteral(":code"), client.code);
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

Outcome remove(const Connection &db, qint64 code)
{
    Query query(db, QStringLiteral("DELETE FROM Anagrafica WHERE Codice_cliente = :code"));
    query.bind(QStringLiteral(":code"), code);
    if (!query.exec())
        return Outcome::Failed;
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::Missing;
}

const QStringList &wholeListColumns()
{
    static const QStringList columns = {
        ClientColumns::Code,         ClientColumns::Surname,   ClientColumns::FirstName,
        ClientColumns::City,         ClientColumns::Province,  ClientColumns::PostCode,
        ClientColumns::Address,      ClientColumns::HomePhone, ClientColumns::MobilePhone,
        ClientColumns::Email,        ClientColumns::VatNumber, ClientColumns::TaxCode,
        ClientColumns::RegisteredBy,
    };
    return columns;
}

TextRows wholeListRows(const Connection &db, bool *failed)
{
    TextRows rows;
    const bool ok = Sql::textRows(
        db, QStringLiteral("SELECT * FROM Anagrafica order by cognome, Codice_cliente"),
        wholeListColumns(), rows);
    if (failed)
        *failed = !ok;
    if (!ok)
        rows.clear();
    return rows;
}

std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes)
{
    return ListRows::open(
        {ClientColumns::Table, wholeListColumns(), {ClientColumns::Surname, ClientColumns::Code}},
        sizes);
}

} // namespace Clients
