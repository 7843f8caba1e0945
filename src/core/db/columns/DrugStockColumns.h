#pragma once

#include <QLatin1StringView>

// The clinic's stock of drugs, MovimentiFarmaci: every load and unload of packs of a lot, the
// stock being their sum. A load counts its packs as they are, an unload as negative.
namespace DrugStockColumns {
inline constexpr QLatin1StringView Table{"MovimentiFarmaci"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView Aic{"codice_aic"};
inline constexpr QLatin1StringView Lot{"lotto"};
inline constexpr QLatin1StringView Expiry{"scadenza"}; // yyyy-MM-dd
// "Carico", "Consegna al proprietario", "Uso in clinica", "Scaduto o distrutto".
inline constexpr QLatin1StringView Kind{"tipo_movimento"};
inline constexpr QLatin1StringView Packs{"confezioni"};
inline constexpr QLatin1StringView Supplier{"fornitore"};
inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
inline constexpr QLatin1StringView PatientCode{"Codice_paziente"};
inline constexpr QLatin1StringView Day{"giorno"}; // yyyy-MM-dd, the day of the movement
inline constexpr QLatin1StringView Who{"utente"};
inline constexpr QLatin1StringView RecordedAt{"registrato_il"}; // yyyy-MM-dd HH:mm
} // namespace DrugStockColumns
