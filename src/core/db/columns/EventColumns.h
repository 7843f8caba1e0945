#pragma once

#include <QLatin1StringView>

// RegistroEventi: the trail of who did what, one row per event, only ever appended. Each row
// carries the SHA-256 of the row before it and of its own fields (core/stores/Trail.h says which
// bytes), so an edited or removed row breaks the chain.
namespace EventColumns {
inline constexpr QLatin1StringView Table{"RegistroEventi"};

inline constexpr QLatin1StringView Code{"codice"};
// "yyyy-MM-ddTHH:mm:ss" in UTC, so that it compares as text.
inline constexpr QLatin1StringView When{"quando"};
// The person's user name; on the command line the computer's user.
inline constexpr QLatin1StringView Who{"chi"};
// The desk's host name.
inline constexpr QLatin1StringView Desk{"postazione"};
// "inserimento", "modifica", "cancellazione", "annullo", ... (Trail::kindName).
inline constexpr QLatin1StringView Kind{"azione"};
inline constexpr QLatin1StringView TableName{"tabella"};
inline constexpr QLatin1StringView Key{"chiave"};
// The columns before and after a change, as JSON objects; empty when there are none.
inline constexpr QLatin1StringView Before{"prima"};
inline constexpr QLatin1StringView After{"dopo"};
// Lowercase hexadecimal SHA-256 of the event before and of this one.
inline constexpr QLatin1StringView PreviousHash{"impronta_precedente"};
inline constexpr QLatin1StringView Hash{"impronta"};
} // namespace EventColumns
