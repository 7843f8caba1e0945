#pragma once

#include <QLatin1StringView>

// The login, Accesso: a single row, numbered 1, with the user name and the Argon2id hash of its
// password. The program's own table: no copy or export carries it.
namespace LoginColumns {
inline constexpr QLatin1StringView Table{"Accesso"};

inline constexpr QLatin1StringView Row{"riga"};
inline constexpr QLatin1StringView User{"utente"};
inline constexpr QLatin1StringView Hash{"hash"};
} // namespace LoginColumns
