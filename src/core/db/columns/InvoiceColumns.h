#pragma once

#include <QLatin1StringView>

// The invoices, Fatture: the table's name and its columns. An invoice is known by its year and
// its number within the year.
namespace InvoiceColumns {
inline constexpr QLatin1StringView Table{"Fatture"};

inline constexpr QLatin1StringView Year{"anno_riferimento"};
inline constexpr QLatin1StringView Number{"numerofattura"};
inline constexpr QLatin1StringView Visit{"Importo_visita"};
inline constexpr QLatin1StringView Vaccines{"Importo_vaccini"};
inline constexpr QLatin1StringView Surgery{"Importo_chirurgia"};
inline constexpr QLatin1StringView Medical{"Importo_prest_mediche"};
inline constexpr QLatin1StringView Laboratory{"esami_di_laboratorio"};
inline constexpr QLatin1StringView Therapy{"importo_terapia"};
inline constexpr QLatin1StringView Date{"data_fattura"};
inline constexpr QLatin1StringView Taxable{"totale_imponibile"};
inline constexpr QLatin1StringView Vat{"iva_20"};
inline constexpr QLatin1StringView Enpav{"enpav_2"};
inline constexpr QLatin1StringView Withholding{"ritenuta_acconto"};
inline constexpr QLatin1StringView InvoiceTotal{"Totale_fattura"};
inline constexpr QLatin1StringView Total{"totale_complessivo"};
// The client's code, kept as text.
inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
inline constexpr QLatin1StringView PaymentType{"Tipo_Pagamento"};
inline constexpr QLatin1StringView State{"stato_fattura"};
inline constexpr QLatin1StringView VatRate{"aliquota_iva"};
inline constexpr QLatin1StringView Regime{"regime_fiscale"};
inline constexpr QLatin1StringView Stamp{"imposta_bollo"};
inline constexpr QLatin1StringView StampCharged{"bollo_addebitato"};
} // namespace InvoiceColumns

// The yearly counter of the invoice numbers, Numerazione.
namespace NumberingColumns {
inline constexpr QLatin1StringView Table{"Numerazione"};

inline constexpr QLatin1StringView Year{"anno_riferimento"};
inline constexpr QLatin1StringView Number{"numero_fattura"};
} // namespace NumberingColumns

// The invoice list's kept totals, TotaliFatture: a row per state, kept by triggers on Fatture.
// The program's own table: no copy or export carries it.
namespace InvoiceTotalColumns {
inline constexpr QLatin1StringView Table{"TotaliFatture"};

inline constexpr QLatin1StringView State{"stato_fattura"};
inline constexpr QLatin1StringView Sum{"somma"};
inline constexpr QLatin1StringView Compensation{"compensazione"};
inline constexpr QLatin1StringView Redo{"da_rifare"};
} // namespace InvoiceTotalColumns
