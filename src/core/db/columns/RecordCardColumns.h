/*
 * Gives the record card table's identifiers as compile-time constants. Their capitals follow no
 * single pattern, so code that matches them against names from elsewhere has to ignore letter
 * case, as the Access import does.
 */
#pragma once

#include <QLatin1StringView>

// The record cards, SchedaPaziente: the table's name and its columns.
namespace RecordCardColumns {
inline constexpr QLatin1StringView Table{"SchedaPaziente"};

inline constexpr QLatin1StringView Number{"Numeroscheda"};
inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
// The animal's name stands on the card beside its code, so the card can be read without a join to
// Animali.
inline constexpr QLatin1StringView PatientName{"NomePaziente"};
// The animals' own table writes this name with a capital, "Codice_paziente"; SQL treats the two
// alike, a case-sensitive comparison in C++ does not.
inline constexpr QLatin1StringView PatientCode{"codice_paziente"};
inline constexpr QLatin1StringView Doctor{"nome_medico"};
inline constexpr QLatin1StringView Date{"data"};
inline constexpr QLatin1StringView RecentHistory{"Anamnesi_recente"};
inline constexpr QLatin1StringView PastHistory{"Anamnesi_remota"};
inline constexpr QLatin1StringView Temperature{"temperatura"};
inline constexpr QLatin1StringView MucousMembranes{"mucose"};
inline constexpr QLatin1StringView LymphNodes{"linfonodi"};
inline constexpr QLatin1StringView Breathing{"respiro"};
inline constexpr QLatin1StringView Pulse{"polso"};
inline constexpr QLatin1StringView Auscultation{"Auscultazione"};
inline constexpr QLatin1StringView Skin{"cute"};
inline constexpr QLatin1StringView Hydration{"Stato_di_idratazione"};
inline constexpr QLatin1StringView Musculoskeletal{"Muscolo_scheletrico"};
inline constexpr QLatin1StringView Urogenital{"App_urogenitale"};
inline constexpr QLatin1StringView Abdomen{"Palpazione_addome"};
inline constexpr QLatin1StringView Sensorium{"Stato_del_sensorio"};
inline constexpr QLatin1StringView DiagnosticPlan{"Piano_diagnostico"};
inline constexpr QLatin1StringView Therapy{"Terapia"};
} // namespace RecordCardColumns
