#pragma once

#include <QLatin1StringView>

// The drug sales, Farmaci: the table's name and its columns.
namespace DrugSaleColumns {
inline constexpr QLatin1StringView Table{"Farmaci"};

inline constexpr QLatin1StringView Drug{"Nome_farmaco"};
// "quantità_venduta", written in Latin-1 (0xE0 is "à"); SQL must quote it.
inline constexpr QLatin1StringView Quantity{"quantit\xe0_venduta"};
inline constexpr QLatin1StringView Date{"data_vendita"};
inline constexpr QLatin1StringView Price{"prezzo_di_vendita"};
inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
} // namespace DrugSaleColumns
