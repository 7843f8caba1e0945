#pragma once

// The invoice the benchmarks save again and again: a visit and a vaccination for client 1, paid
// in cash.

#include "core/stores/Invoices.h"

namespace Bench {

inline Invoice sampleInvoice()
{
    Invoice invoice;
    invoice.year = 2026;
    invoice.visit = 40;
    invoice.vaccines = 15;
    invoice.date = QStringLiteral("14/12/26");
    invoice.taxable = 55;
    invoice.vat = 11;
    invoice.enpav = 1.1;
    invoice.total = 67.1;
    invoice.clientCode = QStringLiteral("1");
    invoice.paymentType = QStringLiteral("Contanti");
    return invoice;
}

} // namespace Bench
