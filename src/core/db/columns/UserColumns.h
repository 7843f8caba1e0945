#pragma once

#include <QLatin1StringView>

// Utenti: one row per person who logs in, shared by every desk. The password is kept only as
// its Argon2id hash; the times are "yyyy-MM-ddTHH:mm:ss" in UTC, so that they compare as text.
namespace UserColumns {
inline constexpr QLatin1StringView Table{"Utenti"};

inline constexpr QLatin1StringView Code{"codice"};
// Compared exactly, letter case included; two names that differ only in case are refused.
inline constexpr QLatin1StringView Name{"nome_utente"};
inline constexpr QLatin1StringView Hash{"hash"};
inline constexpr QLatin1StringView FullName{"nome_completo"};
// "Amministratore", "Veterinario" or "Segreteria".
inline constexpr QLatin1StringView Role{"ruolo"};
// 1 while the person may log in.
inline constexpr QLatin1StringView Active{"attivo"};
inline constexpr QLatin1StringView CreatedAt{"creato_il"};
inline constexpr QLatin1StringView LastLogin{"ultimo_accesso"};
// Wrong passwords in a row, and the time before which the person cannot log in.
inline constexpr QLatin1StringView FailedAttempts{"tentativi_falliti"};
inline constexpr QLatin1StringView LockedUntil{"bloccato_fino"};
// 1 after a temporary password: it must be changed at the next login.
inline constexpr QLatin1StringView MustChange{"cambio_password"};
} // namespace UserColumns
