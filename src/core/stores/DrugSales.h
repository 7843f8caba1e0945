#pragma once

#include "core/db/Database.h"

#include <QString>

// One row of Farmaci: a drug sold to a client. Quantity and price are kept as typed.
struct DrugSale
{
    QString drug;          // Nome_farmaco
    QString quantity;      // quantità_venduta
    QString date;          // data_vendita
    QString price;         // prezzo_di_vendita
    qint64 clientCode = 0; // Codice_cliente
};

namespace DrugSales {
// Appends the sale; its row id, or -1 after reporting the failure.
qint64 insert(const Connection &db, const DrugSale &sale);
} // namespace DrugSales
