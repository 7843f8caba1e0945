#pragma once

#include "core/stores/Clients.h"

// What the screens that name an owner do with the client look-up of the store.
namespace ClientLookup {
// The first client of that surname and first name; std::nullopt after a database failure, or
// after "Nessun Cliente trovato" and a beep when there is none.
std::optional<Client> firstOrReport(const Connection &db, const QString &surname,
                                    const QString &firstName);
// A client code read from a list line or a box; 0 (no client has it) when it is no number.
qint64 codeOf(const QString &text);
} // namespace ClientLookup
