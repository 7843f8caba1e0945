#pragma once

#include "invoicing/InvoiceByNumber.h"

// Shows an invoice of the current year, found by its number, and its client.
class RicercaSperS : public InvoiceByNumber
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RicercaSperS)

public:
    RicercaSperS();
};
