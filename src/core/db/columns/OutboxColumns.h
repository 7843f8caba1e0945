#pragma once

#include <QLatin1StringView>

// The outbox every sending goes through: the items to send and, per kind of sending, the one
// sender at work.

// CodaInvii: one row per item of a kind (an STS file, a recall's e-mail), named by the caller's
// key, with its state, who claimed it and when, and what the service answered.
namespace OutboxColumns {
inline constexpr QLatin1StringView Table{"CodaInvii"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView Kind{"tipo"};
inline constexpr QLatin1StringView Key{"chiave"};
inline constexpr QLatin1StringView State{"stato"};
inline constexpr QLatin1StringView Desk{"postazione"};
inline constexpr QLatin1StringView Process{"processo"};
inline constexpr QLatin1StringView Run{"invio"};
inline constexpr QLatin1StringView ClaimedOn{"preso_il"};
inline constexpr QLatin1StringView SentOn{"inviato_il"};
inline constexpr QLatin1StringView Answer{"esito"};
} // namespace OutboxColumns

// InviiInCorso: the sender at work on a kind (one row per kind while it works): its desk, its
// process, the run it marks its items with, when it started and when it last gave a sign.
namespace OutboxSenderColumns {
inline constexpr QLatin1StringView Table{"InviiInCorso"};

inline constexpr QLatin1StringView Kind{"tipo"};
inline constexpr QLatin1StringView Desk{"postazione"};
inline constexpr QLatin1StringView Process{"processo"};
inline constexpr QLatin1StringView Run{"invio"};
inline constexpr QLatin1StringView StartedOn{"iniziato_il"};
inline constexpr QLatin1StringView SeenOn{"visto_il"};
} // namespace OutboxSenderColumns
