/*
 * Names the credit note table's columns, most of them as aliases of the InvoiceColumns constants.
 * Changing the text of such an invoice column therefore changes it here too, and the stored
 * NoteDiCredito table must follow.
 */
#pragma once

#include "core/db/columns/InvoiceColumns.h"

#include <QLatin1StringView>

// The credit notes, NoteDiCredito: the table's name and its columns. A note holds the credited
// fees and their amounts under the names the invoice's columns have.
namespace CreditNoteColumns {
inline constexpr QLatin1StringView Table{"NoteDiCredito"};

// The note's own year, though Fatture uses the same column name for the invoice's: a join to the
// credited invoice goes through InvoiceYear.
inline constexpr QLatin1StringView Year{"anno_riferimento"};
inline constexpr QLatin1StringView Number{"numero_nota"};
inline constexpr QLatin1StringView Date{"data_nota"};
// The credited invoice: its year, number and date.
inline constexpr QLatin1StringView InvoiceYear{"anno_fattura"};
// Spelled out because Fatture writes its number without the underscore, "numerofattura", so an
// alias would name a column this table does not have.
inline constexpr QLatin1StringView InvoiceNumber{"numero_fattura"};
// The alias stands for "data_fattura", distinct from the note's own "data_nota".
inline constexpr QLatin1StringView InvoiceDate = InvoiceColumns::Date;
inline constexpr QLatin1StringView ClientCode = InvoiceColumns::ClientCode;
inline constexpr QLatin1StringView Visit = InvoiceColumns::Visit;
inline constexpr QLatin1StringView Vaccines = InvoiceColumns::Vaccines;
inline constexpr QLatin1StringView Surgery = InvoiceColumns::Surgery;
inline constexpr QLatin1StringView Medical = InvoiceColumns::Medical;
inline constexpr QLatin1StringView Laboratory = InvoiceColumns::Laboratory;
inline constexpr QLatin1StringView Therapy = InvoiceColumns::Therapy;
inline constexpr QLatin1StringView Taxable = InvoiceColumns::Taxable;
inline constexpr QLatin1StringView Vat = InvoiceColumns::Vat;
inline constexpr QLatin1StringView Enpav = InvoiceColumns::Enpav;
inline constexpr QLatin1StringView Withholding = InvoiceColumns::Withholding;
inline constexpr QLatin1StringView InvoiceTotal = InvoiceColumns::InvoiceTotal;
inline constexpr QLatin1StringView Total = InvoiceColumns::Total;
inline constexpr QLatin1StringView VatRate = InvoiceColumns::VatRate;
inline constexpr QLatin1StringView Regime = InvoiceColumns::Regime;
inline constexpr QLatin1StringView Stamp = InvoiceColumns::Stamp;
inline constexpr QLatin1StringView StampCharged = InvoiceColumns::StampCharged;
inline constexpr QLatin1StringView Reason{"causale"};
} // namespace CreditNoteColumns
