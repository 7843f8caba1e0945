#pragma once

#include <QLatin1StringView>

// The tables of the tax files: where a client's electronic invoices go, the electronic-invoice
// files written, and the Sistema Tessera Sanitaria's oppositions and records sent.

// DestinatariFatturaElettronica: a client's recipient code or PEC address.
namespace RecipientColumns {
inline constexpr QLatin1StringView Table{"DestinatariFatturaElettronica"};

inline constexpr QLatin1StringView ClientCode{"Codice_cliente"};
inline constexpr QLatin1StringView RecipientCode{"codice_destinatario"};
inline constexpr QLatin1StringView Pec{"pec_destinatario"};
} // namespace RecipientColumns

// FattureElettroniche: every electronic-invoice file written, by its progressive.
namespace EInvoiceFileColumns {
inline constexpr QLatin1StringView Table{"FattureElettroniche"};

inline constexpr QLatin1StringView Progressive{"progressivo"};
inline constexpr QLatin1StringView InvoiceYear{"anno_riferimento"};
inline constexpr QLatin1StringView InvoiceNumber{"numerofattura"};
inline constexpr QLatin1StringView FileName{"nome_file"};
// The document's kind, "TD01" (an invoice: its year and number) or "TD04" (a credit note: the
// note's); empty in rows written before it was kept.
inline constexpr QLatin1StringView DocumentKind{"tipo_documento"};
} // namespace EInvoiceFileColumns

// OpposizioniSistemaTS: the invoices whose client opposed the transmission.
namespace StsOppositionColumns {
inline constexpr QLatin1StringView Table{"OpposizioniSistemaTS"};

inline constexpr QLatin1StringView InvoiceYear{"anno_riferimento"};
inline constexpr QLatin1StringView InvoiceNumber{"numerofattura"};
} // namespace StsOppositionColumns

// InviiSistemaTS: the life of each record sent (operation, file, protocollo, outcome).
namespace StsSendingColumns {
inline constexpr QLatin1StringView Table{"InviiSistemaTS"};

inline constexpr QLatin1StringView Code{"codice"};
inline constexpr QLatin1StringView SpendingYear{"anno_spesa"};
inline constexpr QLatin1StringView InvoiceYear{"anno_riferimento"};
inline constexpr QLatin1StringView InvoiceNumber{"numerofattura"};
inline constexpr QLatin1StringView Operation{"operazione"};
inline constexpr QLatin1StringView Document{"documento"};
inline constexpr QLatin1StringView File{"file"};
inline constexpr QLatin1StringView PreparedOn{"preparato_il"};
inline constexpr QLatin1StringView Protocol{"protocollo"};
inline constexpr QLatin1StringView SentOn{"inviato_il"};
inline constexpr QLatin1StringView State{"stato"};
inline constexpr QLatin1StringView Outcome{"esito"};
} // namespace StsSendingColumns
