/*
 * Wraps the client search by name with a message for the operator, and turns text into a client
 * code.
 */
#include "clients/ClientLookup.h"

#include "ui/Messages.h"

namespace ClientLookup {

std::optional<Client> firstOrReport(const Connection &db, const QString &surname,
                                    const QString &firstName)
{
    bool failed = false;
    std::optional<Client> client = Clients::byName(db, surname, firstName, &failed);
    // A failed query also gives no client, but must not be reported as "none found".
    if (!client && !failed) {
        Messages::notice(QStringLiteral("Nessun Cliente trovato"));
        Messages::beep();
    }
    return client;
}

qint64 codeOf(const QString &text)
{
    bool ok = false;
    // Spaces around the number are allowed; "12a" fails as a whole and gives 0, not 12.
    const qint64 code = text.trimmed().toLongLong(&ok);
    return ok ? code : 0;
}

} // namespace ClientLookup
