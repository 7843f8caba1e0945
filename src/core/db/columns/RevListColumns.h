#pragma once

#include <QLatin1StringView>

// The lists made for the REV, ElenchiREV: which list, the days it covers, when and by whom it
// was made, so that the reminders know it was done.
namespace RevListColumns {
inline constexpr QLatin1StringView Table{"ElenchiREV"};

inline constexpr QLatin1StringView Code{"codice"};
// "Scarico settimanale" or "Allineamento giacenze".
inline constexpr QLatin1StringView List{"elenco"};
inline constexpr QLatin1StringView From{"dal"};        // yyyy-MM-dd; the alignment's day for both
inline constexpr QLatin1StringView To{"al"};           // yyyy-MM-dd
inline constexpr QLatin1StringView MadeOn{"fatto_il"}; // yyyy-MM-dd HH:mm
inline constexpr QLatin1StringView Who{"utente"};
} // namespace RevListColumns
