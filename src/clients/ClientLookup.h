#pragma once

#include "core/Database.h"

// The ways the register screens look clients up. Every query is prepared, not yet run; the
// first row it returns is the first client entered.
namespace ClientLookup {
// Clients whose surname equals the typed one (in its storage form) and whose first name equals
// the typed one, letter case ignored.
Query byName(const Connection &connection, const QString &typedSurname, const QString &firstName);
Query byCode(const Connection &connection, qint64 code);
// Runs a look-up and stands on its first client; false after a database failure, or after
// "Nessun Cliente trovato" and a beep when there is none.
bool firstOrReport(Query &query);
// A client code read from a list line or a box; 0 (no client has it) when it is no number.
qint64 codeOf(const QString &text);
} // namespace ClientLookup
