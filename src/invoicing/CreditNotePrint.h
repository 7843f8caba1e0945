#pragma once

#include "core/stores/CreditNotes.h"
#include "invoicing/InvoicePrint.h"

#include <QHash>
#include <QList>

namespace CreditNotePrint {

// The page's rows and what its value rows print, by key: on the invoice letterhead,
// "NOTA DI CREDITO N° x/aaaa" citing the invoice's number and date, the client, the reason and
// the credited amounts computed as the invoice was.
QList<Layout::Row> rows(const CreditNote &note);
QHash<QString, QString> values(const CreditNote &note, const InvoiceClient &client);

// Prints the note on one A4 page. False when no page was printed (already reported).
bool print(const CreditNote &note, const InvoiceClient &client);

} // namespace CreditNotePrint
