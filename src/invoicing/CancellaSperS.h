#pragma once

#include "invoicing/InvoiceByNumber.h"

// Cancels an invoice of the current year by its number: the row stays, its state becomes
// "Annullata", and its number is never given again.
class CancellaSperS : public InvoiceByNumber
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancellaSperS)

public:
    CancellaSperS();

private:
    void cancel();
};
