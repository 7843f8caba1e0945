#pragma once

#include <QLatin1StringView>

// The clinic's appointments, Appuntamenti: one row per visit booked with a vet.
namespace AppointmentColumns {
inline constexpr QLatin1StringView Table{"Appuntamenti"};

inline constexpr QLatin1StringView Code{"codice"};
// The day, yyyy-MM-dd, and the start, HH:mm: they sort and compare as text.
inline constexpr QLatin1StringView Day{"giorno"};
inline constexpr QLatin1StringView Start{"ora"};
// The length in minutes.
inline constexpr QLatin1StringView Minutes{"durata"};
// The vet's name, as the clinic's list of vets spells it.
inline constexpr QLatin1StringView Vet{"veterinario"};
// The owner and the animal when they are registered; else the name and phone typed instead.
inline constexpr QLatin1StringView ClientCode{"codice_cliente"};
inline constexpr QLatin1StringView PatientCode{"codice_paziente"};
inline constexpr QLatin1StringView ClientName{"nome_cliente"};
inline constexpr QLatin1StringView PatientName{"nome_animale"};
inline constexpr QLatin1StringView Phone{"telefono"};
inline constexpr QLatin1StringView Reason{"motivo"};
// "prenotato", "confermato", "arrivato", "in visita", "concluso", "non presentato", "annullato".
inline constexpr QLatin1StringView State{"stato"};
inline constexpr QLatin1StringView Note{"nota"};
// The login that booked it, and when (yyyy-MM-ddTHH:mm:ss).
inline constexpr QLatin1StringView BookedBy{"prenotato_da"};
inline constexpr QLatin1StringView BookedOn{"prenotato_il"};
} // namespace AppointmentColumns
