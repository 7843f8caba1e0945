#pragma once

#include <QLatin1StringView>

// The weights of the animals, Pesi: one row per weighing.
namespace WeightColumns {
inline constexpr QLatin1StringView Table{"Pesi"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView PatientCode{"codice_paziente"};
// The day of the weighing, yyyy-MM-dd.
inline constexpr QLatin1StringView Day{"data"};
// Kilograms, a number.
inline constexpr QLatin1StringView Kg{"peso"};
// The user name of the login that added it.
inline constexpr QLatin1StringView By{"registrato_da"};
} // namespace WeightColumns
