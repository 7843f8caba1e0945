#include "clients/ClientLookup.h"

#include "data/Surname.h"

namespace ClientLookup {

Query byName(const Connection &connection, const QString &typedSurname, const QString &firstName)
{
    Query query(connection,
                QStringLiteral("SELECT * FROM Anagrafica WHERE %1 AND %2 "
                               "ORDER BY Codice_cliente")
                    .arg(Sql::matches(QStringLiteral("cognome"), QStringLiteral(":cognome")),
                         Sql::matches(QStringLiteral("nome"), QStringLiteral(":nome"))));
    query.bindMatch(QStringLiteral(":cognome"), Surname::toStorage(typedSurname));
    query.bindMatch(QStringLiteral(":nome"), firstName);
    return query;
}

Query byCode(const Connection &connection, qint64 code)
{
    Query query(connection,
                QStringLiteral("SELECT * FROM Anagrafica WHERE Codice_cliente = :code"));
    query.bind(QStringLiteral(":code"), code);
    return query;
}

qint64 codeOf(const QString &text)
{
    bool ok = false;
    const qint64 code = text.trimmed().toLongLong(&ok);
    return ok ? code : 0;
}

} // namespace ClientLookup
