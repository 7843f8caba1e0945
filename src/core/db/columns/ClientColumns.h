#pragma once

#include <QLatin1StringView>

// The client register, Anagrafica: its name and its columns, spelled once for the program.
namespace ClientColumns {
inline constexpr QLatin1StringView Table{"Anagrafica"};

inline constexpr QLatin1StringView Code{"Codice_cliente"};
inline constexpr QLatin1StringView PersonType{"tipo_persona"};
inline constexpr QLatin1StringView Surname{"cognome"};
inline constexpr QLatin1StringView FirstName{"nome"};
inline constexpr QLatin1StringView City{"citta"};
inline constexpr QLatin1StringView Province{"provincia"};
inline constexpr QLatin1StringView PostCode{"cap"};
inline constexpr QLatin1StringView Address{"indirizzo"};
inline constexpr QLatin1StringView BirthPlace{"nato_a"};
inline constexpr QLatin1StringView Sex{"sesso"};
inline constexpr QLatin1StringView VatNumber{"partita_iva"};
inline constexpr QLatin1StringView TaxCode{"codice_fiscale"};
inline constexpr QLatin1StringView HomePhone{"tel_abitazione"};
inline constexpr QLatin1StringView OtherPhone{"tel_secondario"};
inline constexpr QLatin1StringView MobilePhone{"tel_cellulare"};
inline constexpr QLatin1StringView Email{"e_mail"};
inline constexpr QLatin1StringView RegisteredBy{"registrato_da"};
inline constexpr QLatin1StringView RegisteredOn{"registrato_il"};
// Whether the owner takes the clinic's reminders: "no" when refused; empty or "si" otherwise.
inline constexpr QLatin1StringView MessageConsent{"consenso_promemoria"};
} // namespace ClientColumns
