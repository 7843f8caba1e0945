#include "core/DatabaseOpening.h"

#include "core/safety/Backup.h"
#include "core/stores/InvoiceTotals.h"

namespace DatabaseOpening {

void checkOnFirstOpening(QSqlDatabase &db)
{
    // A failure leaves the kept totals as they were; the invoice list adds the invoices up
    // itself when they cannot be read.
    InvoiceTotals::check(db);
}

QString damagedFileAdvice()
{
    return Backup::restoreAdvice();
}

} // namespace DatabaseOpening
