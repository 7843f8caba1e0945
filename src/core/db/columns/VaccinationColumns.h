#pragma once

#include <QLatin1StringView>

// The vaccinations given to the animals, Vaccinazioni: one row per dose.
namespace VaccinationColumns {
inline constexpr QLatin1StringView Table{"Vaccinazioni"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView PatientCode{"codice_paziente"};
// The record card of the visit, when the dose was given at one.
inline constexpr QLatin1StringView CardNumber{"numeroscheda"};
// Days are yyyy-MM-dd: the dose's, the lot's expiry and the next dose's.
inline constexpr QLatin1StringView Day{"data"};
inline constexpr QLatin1StringView Product{"prodotto"};
inline constexpr QLatin1StringView Lot{"lotto"};
inline constexpr QLatin1StringView LotExpiry{"scadenza_lotto"};
inline constexpr QLatin1StringView Vet{"medico"};
inline constexpr QLatin1StringView NextDue{"prossima_dose"};
inline constexpr QLatin1StringView By{"registrato_da"};
} // namespace VaccinationColumns
