#pragma once

#include <QLatin1StringView>

// The electronic veterinary prescriptions (REV) as the vet received them, Ricette, per animal
// and visit, and their drugs, RigheRicetta.
namespace PrescriptionColumns {
inline constexpr QLatin1StringView Table{"Ricette"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView PatientCode{"Codice_paziente"};
inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
inline constexpr QLatin1StringView CardNumber{"numero_scheda"}; // the visit's record card
inline constexpr QLatin1StringView Number{"numero_ricetta"};    // 13 digits
// 4 digits. The owner needs it at the pharmacy: printed on the owner's reminder alone, shown on
// the prescription's screen alone, never exported.
inline constexpr QLatin1StringView Pin{"pin"};
inline constexpr QLatin1StringView Day{"giorno"}; // yyyy-MM-dd
inline constexpr QLatin1StringView Who{"utente"};
} // namespace PrescriptionColumns

namespace PrescriptionLineColumns {
inline constexpr QLatin1StringView Table{"RigheRicetta"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView Prescription{"codice_ricetta"};
inline constexpr QLatin1StringView Aic{"codice_aic"};
inline constexpr QLatin1StringView Packs{"confezioni"};
inline constexpr QLatin1StringView Dosage{"posologia"};
inline constexpr QLatin1StringView Duration{"durata"};
} // namespace PrescriptionLineColumns
