#pragma once

#include <QLatin1StringView>

// The catalogue of veterinary medicines, CatalogoFarmaci: one row per pack (AIC code), with the
// columns of the Ministry of Health's open-data list under their published names.
namespace DrugCatalogueColumns {
inline constexpr QLatin1StringView Table{"CatalogoFarmaci"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView Name{"medicinale_veterinario"};
inline constexpr QLatin1StringView Aic{"codice_aic"};
inline constexpr QLatin1StringView Gtin{"codice_gtin"};
inline constexpr QLatin1StringView Package{"descrizione_confezione"};
inline constexpr QLatin1StringView Substance{"principio_attivo"};
inline constexpr QLatin1StringView Species{"specie"};
inline constexpr QLatin1StringView AtcVet{"atc_vet"};
inline constexpr QLatin1StringView Holder{"ragione_sociale"};
inline constexpr QLatin1StringView Prescription{"modalita_prescrizione"};
// Both days as yyyy-MM-dd; the last one empty while the pack is on sale.
inline constexpr QLatin1StringView OnSaleFrom{"data_inizio_commercializzazione"};
inline constexpr QLatin1StringView OnSaleUntil{"data_fine_commercializzazione"};
inline constexpr QLatin1StringView Notes{"informazioni_aggiuntive"};
// 1 once the pack is off the market: kept, so that the stock and old sales still name it.
inline constexpr QLatin1StringView Withdrawn{"ritirato"};
} // namespace DrugCatalogueColumns
