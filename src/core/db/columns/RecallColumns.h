#pragma once

#include <QLatin1StringView>

// The recalls, Richiami: the table's name and its columns. The due day is kept twice: as every
// date is kept ("dd/mm/yy") and as the number yyyymmdd, which orders and selects a period.
namespace RecallColumns {
inline constexpr QLatin1StringView Table{"Richiami"};

inline constexpr QLatin1StringView Code{"Codice_richiamo"};
inline constexpr QLatin1StringView PatientCode{"Codice_paziente"};
inline constexpr QLatin1StringView OwnerCode{"Codice_cliente"};
inline constexpr QLatin1StringView Kind{"tipo_richiamo"};
inline constexpr QLatin1StringView Description{"descrizione"};
inline constexpr QLatin1StringView Due{"data_scadenza"};
inline constexpr QLatin1StringView DueDay{"giorno_scadenza"};
inline constexpr QLatin1StringView State{"stato_richiamo"};
inline constexpr QLatin1StringView Notices{"numero_avvisi"};
inline constexpr QLatin1StringView LastNotice{"data_ultimo_avviso"};
inline constexpr QLatin1StringView LastChannel{"canale_ultimo_avviso"};
inline constexpr QLatin1StringView Note{"nota"};
} // namespace RecallColumns
