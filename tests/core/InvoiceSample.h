#pragma once

#include "core/stores/Invoices.h"

#include <QString>

// An invoice as a screen hands it to Invoices::store: a private person's visit and vaccines,
// 100 + 22 at the old 20%, paid in cash.
inline Invoice invoiceSample(int year, const QString &client = QStringLiteral("7"))
{
    Invoice invoice;
    invoice.year = year;
    invoice.visit = 100;
    invoice.vaccines = 22;
    invoice.date = QStringLiteral("05/03/26");
    const Amounts amounts = Invoices::privatePerson(122);
    invoice.taxable = amounts.taxable;
    invoice.enpav = amounts.enpav;
    invoice.vat = amounts.vat;
    invoice.total = amounts.total;
    invoice.clientCode = client;
    invoice.paymentType = QStringLiteral("Contanti");
    return invoice;
}
