#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/db/TextRows.h"
#include "core/stores/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One row of Anagrafica.
struct Client
{
    qint64 code = 0;      // Codice_cliente
    QString personType;   // tipo_persona: "Fisica" or "Giuridica"
    QString surname;      // cognome, in its storage form (apostrophes written as underscores)
    QString firstName;    // nome
    QString city;         // citta
    QString province;     // provincia
    QString postCode;     // cap
    QString address;      // indirizzo
    QString birthPlace;   // nato_a
    QString sex;          // sesso
    QString vatNumber;    // partita_iva
    QString taxCode;      // codice_fiscale
    QString homePhone;    // tel_abitazione
    QString otherPhone;   // tel_secondario
    QString mobilePhone;  // tel_cellulare
    QString email;        // e_mail
    QString registeredBy; // registrato_da
    QString registeredOn; // registrato_il
    // consenso_promemoria: "no" when the owner refused the appointments' reminders, "si" when
    // accepted; a change with it empty leaves the stored one as it is.
    QString messageConsent;
};

// The clients of the clinic. Surnames are looked up and written in their storage form, whatever
// form they are given in; names are compared ignoring letter case, accented letters included.
// Each read reports a database failure to the user itself; `failed` (when given) tells a failure
// apart from "nothing found". Where several clients match, the first entered comes first.
namespace Clients {

// A row of a SELECT * on Anagrafica, as a client.
Client fromRow(const Query &row);

// The first client with that surname and first name.
std::optional<Client> byName(const Connection &db, const QString &surname, const QString &firstName,
                             bool *failed = nullptr);
// The first client with that surname, whatever the first name (legal persons have none).
std::optional<Client> bySurname(const Connection &db, const QString &surname,
                                bool *failed = nullptr);
// Every client with that surname and first name as the search lists them (code, surname as
// typed, first name), read as the list shows them (see ListRows); nullptr after reporting a
// failure.
std::unique_ptr<ListRows> byNameRows(const QString &surname, const QString &firstName,
                                     const ListRows::Sizes &sizes = ListRows::Sizes());

std::optional<Client> byCode(const Connection &db, qint64 code, bool *failed = nullptr);
// The client whose code is the number in that text (a list line, a box, a code kept as text by
// another table); none, without asking the database, when the text is no number.
std::optional<Client> byCode(const Connection &db, const QString &code, bool *failed = nullptr);

// Appends the client (its code is ignored); the new code, or -1 after reporting the failure.
qint64 insert(const Connection &db, const Client &client);
// Writes every column of the client with that code.
Outcome update(const Connection &db, const Client &client);
// Deletes the client, its open recalls cancelled with it (its other rows stay), in one transaction.
Outcome remove(const Connection &db, qint64 code);

// The whole register ordered by surname, each row the columns of wholeListColumns() as text
// (the surname as stored), in one compact buffer. Read straight from the engine: a hundred
// thousand clients list quickly.
TextRows wholeListRows(const Connection &db, bool *failed = nullptr);
// The same rows read as the list shows them (see ListRows); nullptr after reporting a failure.
std::unique_ptr<ListRows> listRows(const ListRows::Sizes &sizes = ListRows::Sizes());
const QStringList &wholeListColumns();

} // namespace Clients
