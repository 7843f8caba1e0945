#include "clients/ClientLookup.h"

#include "ui/Messages.h"
#include "core/Surname.h"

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

bool firstOrReport(Query &query)
{
    if (!query.exec())
        return false;
    if (!query.next()) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
        return false;
    }
    return true;
}

qint64 codeOf(const QString &text)
{
    bool ok = false;
    const qint64 code = text.trimmed().toLongLong(&ok);
    return ok ? code : 0;
}

} // namespace ClientLookup
