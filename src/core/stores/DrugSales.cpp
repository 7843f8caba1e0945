/*
 * Writes a sale and its trail entry in one transaction, after checking the right to sell, so that
 * neither is kept without the other. DrugStock::sell calls it within its own transaction and takes
 * packs from the lots only after a non-negative code.
 */
#include "core/stores/DrugSales.h"

#include "core/Rights.h"
#include "core/db/columns/DrugSaleColumns.h"
#include "core/stores/Trail.h"

namespace DrugSales {

qint64 insert(const Connection &db, const DrugSale &sale)
{
    if (!Rights::check(Rights::Action::DrugSales))
        return -1;
    const Sql::Values values{
        {DrugSaleColumns::Drug, sale.drug},
        {DrugSaleColumns::Quantity, sale.quantity},
        {DrugSaleColumns::Date, sale.date},
        {DrugSaleColumns::Price, sale.price},
        {DrugSaleColumns::ClientCode, sale.clientCode},
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 code = Sql::insert(db, DrugSaleColumns::Table, values);
    if (code < 0 || !Trail::inserted(db, DrugSaleColumns::Table, code, values) ||
        !transaction.commit())
        return -1;
    return code;
}

} // namespace DrugSales
