#pragma once

#include <QLatin1StringView>

// The animals, Animali: the table's name and its columns.
namespace PatientColumns {
inline constexpr QLatin1StringView Table{"Animali"};

inline constexpr QLatin1StringView Code{"Codice_paziente"};
inline constexpr QLatin1StringView Name{"Nome"};
inline constexpr QLatin1StringView Species{"Specie"};
inline constexpr QLatin1StringView Breed{"Razza"};
inline constexpr QLatin1StringView Sex{"Sesso"};
// "Età", written in Latin-1 (0xE0 is "à"); the only name of the table that SQL must quote.
inline constexpr QLatin1StringView Age{"Et\xe0"};
inline constexpr QLatin1StringView Weight{"Peso"};
// The owner's code, kept as text.
inline constexpr QLatin1StringView OwnerCode{"Codice_cliente"};
inline constexpr QLatin1StringView Tattoo{"Numero_tatuaggio"};
inline constexpr QLatin1StringView Microchip{"Numero_microchip"};
inline constexpr QLatin1StringView EnteredOn{"Data_inserimento"};
// The national pet registry's data: the days are yyyy-MM-dd.
inline constexpr QLatin1StringView ChipImplantedOn{"data_impianto_microchip"};
inline constexpr QLatin1StringView RegisteredOn{"data_registrazione_sinac"};
inline constexpr QLatin1StringView RegistryState{"stato_sinac"};
inline constexpr QLatin1StringView Passport{"numero_passaporto"};
} // namespace PatientColumns
