#include "core/stores/DrugSales.h"

namespace DrugSales {

qint64 insert(const Connection &db, const DrugSale &sale)
{
    return Sql::insert(db, QStringLiteral("Farmaci"),
                       {
                           {QStringLiteral("Nome_farmaco"), sale.drug},
                           {QStringLiteral("quantità_venduta"), sale.quantity},
                           {QStringLiteral("data_vendita"), sale.date},
                           {QStringLiteral("prezzo_di_vendita"), sale.price},
                           {QStringLiteral("Codice_cliente"), sale.clientCode},
                       });
}

} // namespace DrugSales
