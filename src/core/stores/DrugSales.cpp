#include "core/stores/DrugSales.h"

#include "core/Rights.h"
#include "core/db/columns/DrugSaleColumns.h"

namespace DrugSales {

qint64 insert(const Connection &db, const DrugSale &sale)
{
    if (!Rights::check(Rights::Action::DrugSales))
        return -1;
    return Sql::insert(db, DrugSaleColumns::Table,
                       {
                           {DrugSaleColumns::Drug, sale.drug},
                           {DrugSaleColumns::Quantity, sale.quantity},
                           {DrugSaleColumns::Date, sale.date},
                           {DrugSaleColumns::Price, sale.price},
                           {DrugSaleColumns::ClientCode, sale.clientCode},
                       });
}

} // namespace DrugSales
